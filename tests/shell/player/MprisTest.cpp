/*
 * Talks to the MPRIS service as another desktop program would, over D-Bus from a connection of its
 * own, while service and player run on the test's thread. The helpers call, property and metadata
 * send requests and return the answers, and Listener collects the signals. Tests change the player
 * on one side, directly or over the bus, and check the result on the other. Answers are there when
 * a call returns, but signals arrive through the event loop and have to be awaited.
 */
#include "shell/player/MprisService.h"

#include "core/foundation/Debug.h"
#include "shell/app/QtMainQueue.h"
#include "tests/shell/player/PlayerFixture.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QTest>

#include <cstdlib>

using namespace vorn;
using vorn::shell::MprisService;

namespace {

const QString PLAYER = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString ROOT = QStringLiteral("org.mpris.MediaPlayer2");
const QString PATH = QStringLiteral("/org/mpris/MediaPlayer2");

/// What a second connection on the bus hears from the player.
class Listener : public QObject {
    Q_OBJECT
public:
    // One entry for each signal, in order of arrival. Tests clear the list before a change, to see
    // only what follows it.
    QList<QVariantMap> changes;
    // Positions in microseconds, as everywhere on this interface; the fake audio player counts in
    // seconds.
    QList<qlonglong> seeks;

public slots:
    // The parameter types have to match the SLOT string in initTestCase, or the connection fails.
    // The signal names the interface whose properties changed, and changes to other interfaces are
    // dropped.
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& /*invalidated*/) {
        if (interface == PLAYER) {
            changes.append(changed);
        }
    }
    void seeked(qlonglong position) { seeks.append(position); }
};

} // namespace

class MprisTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::PlayerFixture> fixture;
    std::unique_ptr<test::TemporaryDirectory> documents;
    std::unique_ptr<MprisService> service;
    // Files that the service handed to its openFile callback; stays empty as long as it refuses.
    std::vector<std::filesystem::path> opened;
    std::unique_ptr<QDBusConnection> client;
    // Connected once and shared by all tests, so it may still hear signals from the service of an
    // earlier one.
    Listener listener;

    QDBusMessage call(const QString& interface, const QString& method, const QVariantList& arguments = {}) {
        // The service answers on this thread: the call waits with the event loop running.
        auto message = QDBusMessage::createMethodCall(service->serviceName(), PATH, interface, method);
        message.setArguments(arguments);
        // A call that blocked without an event loop would wait for an answer this thread could not
        // give, and end at the 5000 ms timeout. Signals may therefore also be delivered before
        // this returns.
        return client->call(message, QDBus::BlockWithGui, 5000);
    }
    // Get wraps the value in a D-Bus variant, which is unwrapped here. An error reply is logged
    // and gives an invalid QVariant, which converts to false, zero or an empty string, so look for
    // the warning when a comparison fails unexpectedly.
    QVariant property(const QString& interface, const QString& name) {
        const auto reply =
            call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {interface, name});
        if (reply.type() != QDBusMessage::ReplyMessage) {
            qWarning() << reply.errorMessage();
            return {};
        }
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    // A map inside a variant arrives still packed as a QDBusArgument and has to be streamed into a
    // QVariantMap.
    QVariantMap metadata() {
        QVariantMap map;
        property(PLAYER, QStringLiteral("Metadata")).value<QDBusArgument>() >> map;
        return map;
    }
    QString status() { return property(PLAYER, QStringLiteral("PlaybackStatus")).toString(); }
    QDBusObjectPath trackId() { return metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>(); }
    // The reply is not looked at; tests judge by the position the player ends up with.
    void setPosition(const QDBusObjectPath& track, qlonglong position) {
        call(PLAYER, QStringLiteral("SetPosition"), {QVariant::fromValue(track), position});
    }

private slots:
    void initTestCase() {
        // Skipping in initTestCase skips every test of the class. The tests expect the plain
        // service name to be free, which a desktop session's bus cannot promise.
        if (qEnvironmentVariableIsEmpty("VORN_TEST_PRIVATE_BUS")) {
            QSKIP("runs only on a private bus of its own (ctest starts it under dbus-run-session)");
        }
        Queue::installMain(std::make_shared<shell::QtMainQueue>());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        // A named connection separate from sessionBus, on which the service registers, so requests
        // and signals really pass over the bus.
        client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("listener")));
        QVERIFY(client->isConnected());
        // The empty service name accepts any sender, so the subscription keeps working for each
        // new service that init makes.
        QVERIFY(client->connect(QString(), PATH, QStringLiteral("org.freedesktop.DBus.Properties"),
                                QStringLiteral("PropertiesChanged"), &listener,
                                SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
        QVERIFY(client->connect(QString(), PATH, PLAYER, QStringLiteral("Seeked"), &listener, SLOT(seeked(qlonglong))));
    }

    void init() {
        fixture = std::make_unique<test::PlayerFixture>(std::initializer_list<const char*>{"a.mp3", "b.mp3", "c.mp3"});
        documents = std::make_unique<test::TemporaryDirectory>();
        opened.clear();
        service = std::make_unique<MprisService>(MprisService::Dependencies{
            .player = fixture->player,
            .commands = fixture->commands,
            .documents = documents->path(),
            .openFile = [this](const std::filesystem::path& file) { opened.push_back(file); },
            .raise = [] {},
        });
        QVERIFY(service->registerOn(QDBusConnection::sessionBus()));
        fixture->player.setupRemoteCommands();
        // Drops what was recorded up to here. Signals still on their way can arrive after this.
        listener.changes.clear();
        listener.seeks.clear();
    }

    void cleanup() {
        // The service was given the fixture's player and commands, so it goes before the fixture.
        service.reset();
        fixture.reset();
        documents.reset();
    }

    void takesItsNameOrOneOfItsOwn() {
        QCOMPARE(service->serviceName(), QStringLiteral("org.mpris.MediaPlayer2.vorn"));
        // A second program on the same bus.
        auto other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("second"));
        // openFile and raise are left out and stay at their defaults.
        MprisService second({.player = fixture->player, .commands = fixture->commands, .documents = documents->path()});
        QVERIFY(second.registerOn(other));
        // A bus name belongs to one connection, so the second one finds it taken even inside the
        // same process. It falls back to a name with the process id: process 4711 would get
        // org.mpris.MediaPlayer2.vorn.instance4711.
        QCOMPARE(second.serviceName(),
                 QStringLiteral("org.mpris.MediaPlayer2.vorn.instance%1").arg(QCoreApplication::applicationPid()));
        QCOMPARE(property(ROOT, QStringLiteral("CanRaise")).toBool(), true);
        QCOMPARE(property(ROOT, QStringLiteral("SupportedUriSchemes")).toStringList(), QStringList{"file"});
        QVERIFY(property(ROOT, QStringLiteral("SupportedMimeTypes")).toStringList().contains("audio/mpeg"));
    }

    void withoutAPlayerItIsStoppedAndCommandsDoNothing() {
        QCOMPARE(status(), QStringLiteral("Stopped"));
        // The track id is a D-Bus object path and cannot be empty, so a fixed path stands for
        // having no track.
        QCOMPARE(trackId().path(), QString::fromLatin1(MprisService::NO_TRACK));
        QCOMPARE(property(PLAYER, QStringLiteral("CanPlay")).toBool(), false);
        call(PLAYER, QStringLiteral("Play"));
        call(PLAYER, QStringLiteral("Next"));
        QCOMPARE(status(), QStringLiteral("Stopped"));
        // Play and Next must not load a file on their own account.
        QVERIFY(fixture->audio.opened().empty());
    }

    void methodsDriveThePlayer() {
        fixture->player.openFile(fixture->file("a.mp3"));
        QCOMPARE(status(), QStringLiteral("Playing"));
        const auto meta = metadata();
        QCOMPARE(meta.value("xesam:title").toString(), QStringLiteral("a"));
        QCOMPARE(meta.value("xesam:artist").toStringList(), QStringList{"Unknown Artist"});
        // Microseconds: the ten-second track gives 10 x 1000000.
        QCOMPARE(meta.value("mpris:length").toLongLong(), 10'000'000LL);
        QCOMPARE(property(PLAYER, QStringLiteral("CanGoNext")).toBool(), true);
        QCOMPARE(property(PLAYER, QStringLiteral("Rate")).toDouble(), 1.0);

        struct Step {
            const char* method;
            const char* status;
            const char* title;
        };
        // The steps build on each other, so their order matters: Previous returns to a only
        // because Next went to b. Stop reports Paused and not Stopped, because the player keeps
        // its track and Play can go on with it.
        for (const auto& step :
             {Step{"Pause", "Paused", "a"}, Step{"PlayPause", "Playing", "a"}, Step{"Stop", "Paused", "a"},
              Step{"Play", "Playing", "a"}, Step{"Next", "Playing", "b"}, Step{"Previous", "Playing", "a"}}) {
            call(PLAYER, QString::fromLatin1(step.method));
            QCOMPARE(status(), QString::fromLatin1(step.status));
            QCOMPARE(metadata().value("xesam:title").toString(), QString::fromLatin1(step.title));
        }
        // The track id names the load: a new load is a new track.
        const auto first = trackId();
        // The id is read before and after the change and compared only for being different, so its
        // form does not matter here.
        call(PLAYER, QStringLiteral("Next"));
        QVERIFY(trackId() != first);
    }

    void positionsAreCheckedAndEverySeekIsAnnounced() {
        fixture->player.openFile(fixture->file("a.mp3"));
        const auto track = trackId();
        // 4000000 microseconds are 4.0 seconds on the fake audio player.
        setPosition(track, 4'000'000);
        QCOMPARE(fixture->audio.current()->currentTime(), 4.0);
        QTRY_COMPARE(listener.seeks, QList<qlonglong>{4'000'000});
        QCOMPARE(property(PLAYER, QStringLiteral("Position")).toLongLong(), 4'000'000LL);

        // Stale, negative and past-the-end positions change nothing.
        setPosition(QDBusObjectPath("/org/vorn/track/999"), 1'000'000);
        setPosition(track, -5);
        // 11 seconds lie beyond the ten-second track. The largest 64-bit value after it must be
        // refused in the same way and not wrap round to a valid position.
        setPosition(track, 11'000'000);
        setPosition(track, std::numeric_limits<qlonglong>::max());
        QCOMPARE(fixture->audio.current()->currentTime(), 4.0);

        // Seek is relative, where SetPosition is absolute: 4 s plus 2 s gives 6 s.
        call(PLAYER, QStringLiteral("Seek"), {qlonglong{2'000'000}});
        QCOMPARE(fixture->audio.current()->currentTime(), 6.0);
        // An offset that reaches before the start is not refused but stops at 0.
        call(PLAYER, QStringLiteral("Seek"), {std::numeric_limits<qlonglong>::min()});
        QCOMPARE(fixture->audio.current()->currentTime(), 0.0);
        // One signal each for the jumps to 4 s, 6 s and 0 s. The four refused positions sent none.
        QTRY_COMPARE(listener.seeks.size(), 3);
        QCOMPARE(listener.seeks.back(), 0LL);
        // Past the end is the end of the track: the next one plays.
        call(PLAYER, QStringLiteral("Seek"), {std::numeric_limits<qlonglong>::max()});
        QCOMPARE(fixture->currentName(), std::string("b.mp3"));
    }

    void changesAreAnnouncedAsTheyHappen() {
        // Announcements of an earlier test's player may still be on their way: look for ours.
        const auto heard = [this](const char* name, const QVariant& value) {
            // Searches all recorded signals, since one change may be spread over several of them
            // or follow unrelated ones. A map without the name yields an invalid value, which does
            // not match.
            return std::any_of(listener.changes.begin(), listener.changes.end(), [&](const QVariantMap& change) {
                return change.value(QString::fromLatin1(name)) == value;
            });
        };
        fixture->player.openFile(fixture->file("a.mp3"));
        QTRY_VERIFY(heard("PlaybackStatus", QStringLiteral("Playing")));
        QTRY_VERIFY(heard("CanGoNext", true));
        // Cleared before each further change, so an older announcement cannot satisfy the next
        // wait.
        listener.changes.clear();
        fixture->player.pause();
        QTRY_VERIFY(heard("PlaybackStatus", QStringLiteral("Paused")));
        // Pausing leaves the track as it is, so its data must not be sent again.
        for (const auto& change : listener.changes) {
            QVERIFY2(!change.contains("Metadata"), "only what changed");
        }
        listener.changes.clear();
        fixture->player.setRate(1.5F);
        // 1.5 is exact both as a float and as a double, so the value compares equal after the
        // conversion.
        QTRY_VERIFY(heard("Rate", 1.5));
        listener.changes.clear();
        fixture->player.goToNext();
        QTRY_VERIFY(std::any_of(listener.changes.begin(), listener.changes.end(),
                                [](const QVariantMap& change) { return change.contains("Metadata"); }));
    }

    void volumeIsWritableAndRateIsNot() {
        fixture->player.openFile(fixture->file("a.mp3"));
        // Set expects the new value wrapped in a variant, the counterpart of the unwrapping in
        // property.
        const auto set = [&](const char* name, double value) {
            call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                 {PLAYER, QString::fromLatin1(name), QVariant::fromValue(QDBusVariant(value))});
        };
        set("Volume", 0.3);
        // The bus carries a double, which the player stores as a float, hence the comparison with
        // 0.3F.
        QCOMPARE(fixture->player.volume().value(), 0.3F);
        QCOMPARE(fixture->audio.current()->volume(), 0.3F);
        set("Rate", 0.0);
        // A rate of 0 sent over the bus leaves the player at its normal speed.
        QCOMPARE(fixture->player.rate().value(), 1.0F);
    }

    void openUriTakesOnlyAudioFilesInsideDocuments() {
        const auto inside = documents->path() / "Music" / "song one.mp3";
        test::writeFile(inside, "");
        test::writeFile(documents->path() / "notes.txt", "");
        test::writeFile(fixture->file("outside.mp3"), "");
        // The link lies inside the documents folder but its target does not, so a file has to be
        // judged by where it really is.
        std::filesystem::create_symlink(fixture->file("outside.mp3"), documents->path() / "link.mp3");
        const auto uri = [](const std::filesystem::path& path) {
            return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString();
        };
        const QStringList refused{
            QStringLiteral("http://127.0.0.1/song.mp3"),
            uri(documents->path() / "Music" / ".." / ".." / fixture->file("outside.mp3").lexically_relative("/")),
            uri(fixture->file("outside.mp3")),
            uri(documents->path() / "link.mp3"),
            uri(documents->path() / "notes.txt"),
            uri(documents->path() / "missing.mp3"),
            QStringLiteral("file://otherhost/") + uri(inside).mid(8),
            QStringLiteral("not a uri at all"),
        };
        for (const auto& text : refused) {
            const auto reply = call(PLAYER, QStringLiteral("OpenUri"), {text});
            // A refusal has to reach the caller as an error reply, and the callback must not have
            // run for any of the entries.
            QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
            QCOMPARE(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
        }
        QVERIFY(opened.empty());

        const auto reply = call(PLAYER, QStringLiteral("OpenUri"), {uri(inside)});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(opened.size(), std::size_t{1});
        // The callback receives the resolved path. The plain one could differ where the temporary
        // folder is itself reached through a link.
        QCOMPARE(opened.front(), std::filesystem::canonical(inside));
    }

    void withoutABusThePlayerWorksOn() {
        // Has to exist before registerOn, whose message it counts.
        DebugCapture log;
        MprisService alone({.player = fixture->player, .commands = fixture->commands, .documents = documents->path()});
        // No connection of this name was ever made, so the object is a disconnected one and
        // registering returns false.
        QVERIFY(!alone.registerOn(QDBusConnection(QStringLiteral("no such connection"))));
        QCOMPARE(log.count("[mpris] no session bus"), std::size_t{1});
        // The player has to go on without the service, so a file still opens and plays.
        fixture->player.openFile(fixture->file("a.mp3"));
        QVERIFY(fixture->player.isPlaying().value());
    }
};

QTEST_MAIN(MprisTest)
#include "MprisTest.moc"
