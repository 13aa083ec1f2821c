#include "core/store/Database.h"

#include "core/foundation/Debug.h"
#include "core/foundation/Paths.h"
#include "core/foundation/CaseFolding.h"
#include "core/store/Schema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <pthread.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vorn {
namespace {

constexpr int OPEN_FLAGS = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

[[noreturn]] void failFatally(const std::filesystem::path& file, std::string_view what) {
    const std::string line = "vorn: the database " + file.string() + " cannot be used: " + std::string(what) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    // Other threads may be inside the database or the engine; leaving without running
    // static destructors keeps them from tearing down under those threads.
    std::_Exit(EXIT_FAILURE);
}

// Runs `work`; a database failure inside it is fatal. Other exceptions pass through.
template <typename F> void guarded(const std::filesystem::path& file, F&& work) {
    try {
        work();
    } catch (const SQLite::Exception& failure) {
        failFatally(file, failure.what());
    }
}

bool isDamage(const SQLite::Exception& failure) {
    const int code = failure.getErrorCode() & 0xFF;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// contains_ci(text, part): see Connection.h. The folded `part` is kept as auxiliary data,
// so a query folds its argument once, not once per row.
void containsIgnoringCaseFunction(sqlite3_context* context, int /*argumentCount*/, sqlite3_value** arguments) {
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL || sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    const auto textOf = [](sqlite3_value* value) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return std::string_view(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_value_bytes(value)));
    };
    const auto* part = static_cast<const std::u16string*>(sqlite3_get_auxdata(context, 1));
    std::unique_ptr<std::u16string> foldedPart;
    if (!part) {
        foldedPart = std::make_unique<std::u16string>(foldCase(textOf(arguments[1])));
        part = foldedPart.get();
    }
    const bool found = containsFolded(textOf(arguments[0]), *part);
    sqlite3_result_int(context, found ? 1 : 0);
    if (foldedPart) {
        sqlite3_set_auxdata(context, 1, foldedPart.release(),
                            [](void* data) { delete static_cast<std::u16string*>(data); });
    }
}

void configure(SQLite::Database& database, bool writer) {
    const int registered = sqlite3_create_function_v2(database.getHandle(), "contains_ci", 2,
                                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                                      containsIgnoringCaseFunction, nullptr, nullptr, nullptr);
    if (registered != SQLITE_OK) {
        throw SQLite::Exception(database.getHandle(), registered);
    }
    if (!writer) {
        // Only the writer thread writes; a reader that tries is a programming error.
        database.exec("PRAGMA query_only = ON");
        return;
    }
    SQLite::Statement journal(database, "PRAGMA journal_mode = WAL");
    if (!journal.executeStep() || journal.getColumn(0).getString() != "wal") {
        Debug::log("Database: " + std::string(database.getFilename()) + " cannot use write-ahead logging");
    }
    // With write-ahead logging this keeps the file consistent across a crash; only the
    // last commits before a power loss may be lost.
    database.exec("PRAGMA synchronous = NORMAL");
}

// Empty when the file passes the integrity check, else the first problem it found, on
// one line.
std::string integrityProblem(SQLite::Database& database) {
    SQLite::Statement check(database, "PRAGMA quick_check(1)");
    if (!check.executeStep()) {
        return "the integrity check gave no answer";
    }
    std::string problem = check.getColumn(0).getString();
    if (problem == "ok") {
        return {};
    }
    std::replace(problem.begin(), problem.end(), '\n', ' ');
    constexpr std::size_t LONGEST = 200;
    if (problem.size() > LONGEST) {
        problem = problem.substr(0, LONGEST) + "...";
    }
    return problem;
}

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32] = {};
    std::strftime(text, sizeof(text), "%Y%m%d-%H%M%S", &parts);
    return text;
}

std::filesystem::path withSuffix(const std::filesystem::path& file, const std::string& suffix) {
    return std::filesystem::path(file.string() + suffix);
}

// Keeps the damaged file (and its journal files, under matching names) beside itself, so
// a new database can be made at `file`.
void moveAside(const std::filesystem::path& file, const std::string& damage) {
    std::string suffix = ".corrupt-" + utcStamp();
    for (int counter = 2; std::filesystem::exists(withSuffix(file, suffix)); ++counter) {
        suffix = ".corrupt-" + utcStamp() + "-" + std::to_string(counter);
    }
    const std::filesystem::path kept = withSuffix(file, suffix);
    std::error_code error;
    std::filesystem::rename(file, kept, error);
    if (error) {
        failFatally(file, "it is damaged (" + damage + ") and cannot be moved aside: " + error.message());
    }
    // A journal left beside the new file would be applied to it: it goes too.
    for (const char* journal : {"-wal", "-shm", "-journal"}) {
        const auto from = withSuffix(file, journal);
        if (!std::filesystem::exists(from, error)) {
            continue;
        }
        std::filesystem::rename(from, withSuffix(kept, journal), error);
        if (error && !std::filesystem::remove(from, error)) {
            failFatally(file, "its damaged journal " + from.string() + " cannot be removed");
        }
    }
    Debug::log("Database: " + file.string() + " is damaged (" + damage + "); kept as " + kept.string() +
               ", starting a new one");
}

std::unique_ptr<SQLite::Database> openWriter(const std::filesystem::path& file) {
    const int busyMs = static_cast<int>(Database::BUSY_TIMEOUT.count());
    for (int attempt = 0;; ++attempt) {
        std::string damage;
        try {
            auto database = std::make_unique<SQLite::Database>(file, OPEN_FLAGS, busyMs);
            damage = integrityProblem(*database);
            if (damage.empty()) {
                configure(*database, true);
                Connection connection(*database);
                Schema::prepare(connection);
                return database;
            }
        } catch (const SQLite::Exception& failure) {
            if (!isDamage(failure)) {
                failFatally(file, failure.what());
            }
            damage = failure.what();
        }
        if (attempt > 0) {
            failFatally(file, "a new file is damaged too (" + damage + ")");
        }
        moveAside(file, damage);
    }
}

// Which databases are open, so that a thread's cached connections to a closed one are
// dropped. Serial numbers are never reused.
std::mutex& liveMutex() {
    static std::mutex mutex;
    return mutex;
}
std::set<std::uint64_t>& liveSerials() {
    static std::set<std::uint64_t> serials;
    return serials;
}
std::atomic<std::uint64_t> nextSerial{1};

struct ThreadReader {
    std::uint64_t serial = 0;
    std::unique_ptr<SQLite::Database> connection;
    int depth = 0; // reads running on this thread (a read inside a read shares the transaction)
};

// Each element keeps its address, so a read may hold its reader while a nested read on
// another database adds one.
std::vector<std::unique_ptr<ThreadReader>>& threadReaders() {
    thread_local std::vector<std::unique_ptr<ThreadReader>> readers;
    return readers;
}

} // namespace

struct Database::State {
    std::filesystem::path file;
    std::uint64_t serial = 0;

    // Touched only on the writer thread (after construction).
    std::unique_ptr<SQLite::Database> writerConnection;
    bool inTransaction = false;
    RecordKinds transactionKinds;
    ChangeSet transactionChanges;

    std::mutex jobsMutex;
    std::condition_variable jobsReady;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::thread writer;
    std::thread::id writerId;

    struct Listener {
        RecordKinds kinds;
        std::function<void(RecordKinds, const ChangeSet&)> callback;
    };
    std::mutex listenersMutex;
    std::map<std::uint64_t, std::shared_ptr<Listener>> listeners;
    std::uint64_t nextListener = 0;

    void runWriter() {
        while (true) {
            std::function<void()> job;
            {
                std::unique_lock lock(jobsMutex);
                jobsReady.wait(lock, [this] { return stopping || !jobs.empty(); });
                if (jobs.empty()) {
                    return;
                }
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
    }

    void post(std::function<void()> job) {
        {
            std::lock_guard lock(jobsMutex);
            jobs.push_back(std::move(job));
        }
        jobsReady.notify_one();
    }

    // On the writer thread.
    void runTransaction(RecordKinds kinds, const std::function<void(Connection&)>& change) {
        bool changed = false;
        guarded(file, [&] {
            transactionChanges.clear();
            Connection connection(*writerConnection, &transactionChanges);
            const sqlite3_int64 before = sqlite3_total_changes64(writerConnection->getHandle());
            connection.execute("BEGIN IMMEDIATE");
            inTransaction = true;
            transactionKinds = kinds;
            try {
                change(connection);
            } catch (const SQLite::Exception&) {
                throw;
            } catch (...) {
                inTransaction = false;
                connection.execute("ROLLBACK");
                throw;
            }
            connection.execute("COMMIT");
            inTransaction = false;
            changed = sqlite3_total_changes64(writerConnection->getHandle()) != before;
        });
        if (changed) {
            // A kind the write named but noted nothing of: its observers read it all again.
            for (std::uint32_t bit = 0; bit < 32; ++bit) {
                const auto kind = static_cast<RecordKind>(1U << bit);
                if (transactionKinds.contains(kind) && transactionChanges.of(kind).empty()) {
                    transactionChanges.edit(kind).markEverything();
                }
            }
            notify(transactionKinds, transactionChanges);
        }
    }

    void notify(RecordKinds kinds, const ChangeSet& changes) {
        std::vector<std::shared_ptr<Listener>> targets;
        {
            std::lock_guard lock(listenersMutex);
            for (const auto& [id, listener] : listeners) {
                if (listener->kinds.intersects(kinds)) {
                    targets.push_back(listener);
                }
            }
        }
        for (const auto& listener : targets) {
            listener->callback(kinds, changes);
        }
    }

    // The calling thread's connection: the writer's on the writer thread, else the
    // thread's own reader, made on first use.
    ThreadReader& threadReader() {
        if (std::this_thread::get_id() == writerId) {
            return writerReader;
        }
        auto& readers = threadReaders();
        for (auto& reader : readers) {
            if (reader->serial == serial) {
                return *reader;
            }
        }
        {
            std::lock_guard lock(liveMutex());
            std::erase_if(readers, [](const auto& reader) { return !liveSerials().contains(reader->serial); });
        }
        auto reader = std::make_unique<ThreadReader>();
        reader->serial = serial;
        guarded(file, [&] {
            reader->connection =
                std::make_unique<SQLite::Database>(file, SQLITE_OPEN_READWRITE, static_cast<int>(BUSY_TIMEOUT.count()));
            configure(*reader->connection, false);
        });
        readers.push_back(std::move(reader));
        return *readers.back();
    }
    // The writer thread reads outside a write (a listener that reads) on its own
    // connection; `connection` stays empty, the writer's is used.
    ThreadReader writerReader;
};

DatabasePtr Database::open(std::filesystem::path file) {
    return DatabasePtr(new Database(std::move(file)));
}

const DatabasePtr& Database::shared() {
    // Kept until the process ends: writes may still arrive while static objects are
    // torn down at exit.
    static auto* instance = new DatabasePtr(open(Paths::applicationSupport() / FILE_NAME));
    return *instance;
}

Database::Database(std::filesystem::path file) : m_state(std::make_shared<State>()) {
    m_state->file = std::move(file);
    m_state->serial = nextSerial++;
    m_state->writerConnection = openWriter(m_state->file);
    {
        std::lock_guard lock(liveMutex());
        liveSerials().insert(m_state->serial);
    }
    m_state->writer = std::thread([state = m_state.get()] {
        pthread_setname_np(pthread_self(), "vorn-db-writer");
        state->runWriter();
    });
    m_state->writerId = m_state->writer.get_id();
}

Database::~Database() {
    {
        std::lock_guard lock(m_state->jobsMutex);
        m_state->stopping = true;
    }
    m_state->jobsReady.notify_one();
    m_state->writer.join();
    m_state->writerConnection.reset();
    std::lock_guard lock(liveMutex());
    liveSerials().erase(m_state->serial);
}

const std::filesystem::path& Database::file() const {
    return m_state->file;
}

void Database::readErased(const std::function<void(Connection&)>& query) const {
    State& state = *m_state;
    const bool onWriter = std::this_thread::get_id() == state.writerId;
    if (onWriter && state.inTransaction) {
        // Inside a write: read what the transaction sees so far.
        Connection connection(*state.writerConnection);
        guarded(state.file, [&] { query(connection); });
        return;
    }
    ThreadReader& reader = state.threadReader();
    Connection connection(onWriter ? *state.writerConnection : *reader.connection);
    guarded(state.file, [&] {
        if (reader.depth > 0) {
            query(connection);
            return;
        }
        connection.execute("BEGIN");
        ++reader.depth;
        try {
            query(connection);
        } catch (const SQLite::Exception&) {
            throw;
        } catch (...) {
            --reader.depth;
            connection.execute("ROLLBACK");
            throw;
        }
        --reader.depth;
        connection.execute("COMMIT");
    });
}

void Database::writeErased(RecordKinds kinds, const std::function<void(Connection&)>& change) {
    State& state = *m_state;
    if (std::this_thread::get_id() == state.writerId) {
        if (state.inTransaction) {
            state.transactionKinds |= kinds;
            Connection connection(*state.writerConnection, &state.transactionChanges);
            guarded(state.file, [&] { change(connection); });
        } else {
            state.runTransaction(kinds, change);
        }
        return;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    state.post([&] {
        try {
            state.runTransaction(kinds, change);
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    finished.get();
}

Disposable Database::addChangeListener(RecordKinds kinds, std::function<void(RecordKinds)> listener) {
    return addChangeListener(
        kinds, [listener = std::move(listener)](RecordKinds named, const ChangeSet&) { listener(named); });
}

Disposable Database::addChangeListener(RecordKinds kinds, std::function<void(RecordKinds, const ChangeSet&)> listener) {
    auto entry = std::make_shared<State::Listener>(State::Listener{kinds, std::move(listener)});
    std::uint64_t id = 0;
    {
        std::lock_guard lock(m_state->listenersMutex);
        id = m_state->nextListener++;
        m_state->listeners.emplace(id, std::move(entry));
    }
    return Disposable([weak = std::weak_ptr<State>(m_state), id] {
        if (auto state = weak.lock()) {
            std::lock_guard lock(state->listenersMutex);
            state->listeners.erase(id);
        }
    });
}

void Database::excludeFromBackup() const {
    Paths::excludeFromBackup(m_state->file);
}

} // namespace vorn
