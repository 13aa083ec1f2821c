/*
 * Builds the settings column once, then keeps its sharing rows and QR card in line with the
 * sharing service. Switches and pickers write through the model, which gets its side effects as
 * callbacks taken from the dependencies. The service reports changes to a relay object, which
 * queues refreshControls() on the screen's event loop. Making a QR code leaves the main queue and
 * returns to it, so the result is checked against the latest request before a card opens. Dialog
 * and queue callbacks hold the screen by QPointer because they may run after it is gone.
 */
#include "shell/settings/SettingsViewController.h"

#include "core/foundation/Localized.h"
#include "core/foundation/Queue.h"
#include "core/services/Alert.h"
#include "shell/app/AlertCard.h"
#include "shell/app/AlertDialog.h"
#include "shell/app/Icons.h"
#include "shell/app/Theme.h"
#include "shell/files/FolderChooser.h"
#include "shell/settings/QrCodeImage.h"
#include "shell/settings/QrCodeView.h"
#include "shell/app/DecorativeViews.h"
#include "shell/settings/SettingsCellView.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

namespace vorn::shell {
namespace {

/// The width of the help and QR cards (the wide layout).
constexpr int CARD_WIDTH = 500;

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

/// Hands the sharing service's state changes to the screen on the main queue, and does
/// nothing once the screen is gone (the service keeps its delegate for the whole run).
class SharingStateRelay final : public NetworkHelperDelegate {
public:
    explicit SharingStateRelay(SettingsViewController* screen) : m_screen(screen) {}
    void serverStateDidChange() override {
        // Queued, so refreshControls() runs later from the event loop and not inside the service's
        // call.
        QMetaObject::invokeMethod(
            m_screen.data(),
            [screen = m_screen] {
                if (screen) {
                    screen->refreshControls();
                }
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<SettingsViewController> m_screen;
};

QLabel* sectionTitle(const std::string& title) {
    auto* label = new QLabel(text(title).toUpper());
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setContentsMargins(16, 18, 16, 4);
    return label;
}

// Returns an empty label; the caller sets the text, and the label wraps it to the column's width.
QLabel* footer() {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setContentsMargins(16, 4, 16, 4);
    return label;
}

} // namespace

// The model is built from `m_dependencies`, not from the parameter, which has been moved from by
// then. This relies on `m_dependencies` being declared before `m_model`, since members are
// initialised in declaration order.
SettingsViewController::SettingsViewController(SettingsScreenDependencies dependencies, QWidget* parent)
    : QScrollArea(parent), m_dependencies(std::move(dependencies)),
      m_model({.settings = m_dependencies.settings,
               .analytics = m_dependencies.analytics,
               .updateServerState = [this] { m_dependencies.sharing.updateServerState(); },
               .setIdleInhibited = m_dependencies.setSharingInhibitsIdle,
               .restartActiveDownloads = m_dependencies.restartActiveDownloads,
               .documents = m_dependencies.documents}) {
    setObjectName(QStringLiteral("settings"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    m_sharingDelegate = std::make_shared<SharingStateRelay>(this);
    // Setting the delegate before build() is fine: a change reported now is only queued, and
    // reaches refreshControls() after the constructor has returned.
    m_dependencies.sharing.setDelegate(m_sharingDelegate);
    build();
    // Must follow build(): it uses the QR row and the sharing footer without a null check, and the
    // folder label below needs its row in the same way.
    refreshControls();
    updateDownloadFolderLabel();
}

SettingsViewController::~SettingsViewController() {
    // The service is told to let go of the relay before the screen's members are destroyed. A
    // refresh queued earlier finds the relay's QPointer empty.
    m_dependencies.sharing.setDelegate(nullptr);
}

void SettingsViewController::build() {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 24);
    // The rows fill their own background, so the 1-pixel gap shows as a thin line between them.
    layout->setSpacing(1);

    // Adds one switch row and records its box for switchFor(). The lambda captures by reference
    // because it is used only within build(); the handler connected inside outlives build() and so
    // copies `which`. The stored value is read once, here: refreshControls() does not revisit the
    // switches.
    const auto addSwitch = [&](SettingsSwitch which, const std::string& title) {
        auto* row = new SettingsCellView(text(title));
        auto* box = new QCheckBox;
        box->setAccessibleName(text(title));
        box->setChecked(m_model.switchValue(which));
        // `clicked` is the user's act; `toggled` would also fire for programmatic changes.
        connect(box, &QCheckBox::clicked, this, [this, which](bool on) { m_model.setSwitch(which, on); });
        row->addControl(box);
        m_switches.emplace_back(which, box);
        layout->addWidget(row);
        return row;
    };

    layout->addWidget(sectionTitle(Localized::settingsBrowserSection()));
    m_searchEngineCell =
        new PickerTableViewCell(SettingsPicker::searchEngine, m_model, text(Localized::settingsSearchEngine()));
    // PickerCellDelegate is a private base, so this conversion compiles only inside the class.
    // Both picker cells exist before a user can open either list, which pickerCellDidOpen() relies
    // on.
    m_searchEngineCell->setPickerDelegate(this);
    layout->addWidget(m_searchEngineCell);
    addSwitch(SettingsSwitch::blockPopups, Localized::settingsBlockPopups());
    addSwitch(SettingsSwitch::blockAds, Localized::settingsBlockAds());
    m_clearRow = new SettingsCellView(text(Localized::settingsClearHistory()));
    m_clearRow->setObjectName(QStringLiteral("clearHistoryRow"));
    m_clearRow->setActivatable(true);
    connect(m_clearRow, &SettingsCellView::activated, this, &SettingsViewController::askToClearHistoryAndCache);
    layout->addWidget(m_clearRow);

    layout->addWidget(sectionTitle(Localized::settingsSharingSection()));
    auto* sharingRow = addSwitch(SettingsSwitch::shareFiles, Localized::wifiFileSharing());
    auto* help = new QToolButton;
    help->setObjectName(QStringLiteral("shareHelpButton"));
    help->setText(QStringLiteral("?"));
    help->setToolTip(text(Localized::settingsShareHelp()));
    help->setAccessibleName(text(Localized::settingsShareHelp()));
    connect(help, &QToolButton::clicked, this, &SettingsViewController::showShareHelp);
    // Added after the check box, so the help button stands to its right.
    sharingRow->addControl(help);
    m_qrRow = new SettingsCellView(text(Localized::settingsShowQrCode()));
    m_qrRow->setObjectName(QStringLiteral("qrRow"));
    // Stays activatable throughout; refreshControls() turns the row on and off with setEnabled(),
    // which the row's input handlers also test.
    m_qrRow->setActivatable(true);
    connect(m_qrRow, &SettingsCellView::activated, this, &SettingsViewController::showShareQrCode);
    layout->addWidget(m_qrRow);
    m_sharingFooter = footer();
    m_sharingFooter->setObjectName(QStringLiteral("sharingFooter"));
    layout->addWidget(m_sharingFooter);

    layout->addWidget(sectionTitle(Localized::downloadsTitle()));
    m_folderRow = new SettingsCellView(text(Localized::settingsDownloadFolder()));
    m_folderRow->setObjectName(QStringLiteral("downloadFolderRow"));
    m_folderRow->setActivatable(true);
    connect(m_folderRow, &SettingsCellView::activated, this, &SettingsViewController::chooseDownloadFolder);
    layout->addWidget(m_folderRow);
    m_partsCell = new PickerTableViewCell(SettingsPicker::parts, m_model, text(Localized::settingsParts()));
    m_partsCell->setPickerDelegate(this);
    layout->addWidget(m_partsCell);
    addSwitch(SettingsSwitch::downloadOverWifi, Localized::settingsDownloadOverWifi());
    auto* partsFooter = footer();
    // Set once and not touched by refreshControls(), so a fixed server state is passed. A section
    // without a footer gives an empty text.
    partsFooter->setText(text(
        SettingsScreenModel::footerText(SettingsScreenModel::DOWNLOADS_SECTION, ServerState::disabled).value_or("")));
    layout->addWidget(partsFooter);
    // Takes up the spare height, so the rows stay together at the top of a tall window.
    layout->addStretch(1);
    // The scroll area takes ownership of the column, and with it of the rows laid out inside.
    setWidget(column);
}

// Looks through the boxes in the order build() added them. A switch that has no row gives nullptr,
// so callers must check.
QCheckBox* SettingsViewController::switchFor(SettingsSwitch which) const {
    for (const auto& [kind, box] : m_switches) {
        if (kind == which) {
            return box;
        }
    }
    return nullptr;
}

void SettingsViewController::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // Reads the sharing state again whenever the tab comes into view, in addition to the relay's
    // reports.
    refreshControls();
}

void SettingsViewController::refreshControls() {
    const auto state = m_dependencies.sharing.serverState();
    const bool reachable = SettingsScreenModel::isQrRowEnabled(state);
    m_qrRow->setEnabled(reachable);
    const auto footerText = SettingsScreenModel::footerText(SettingsScreenModel::SHARING_SECTION, state);
    m_sharingFooter->setText(text(footerText.value_or("")));
    // A state without a footer hides the label, so no empty strip is left under the rows.
    m_sharingFooter->setVisible(footerText.has_value());
    // An open card follows the state: closed once sharing is not reachable, redrawn for
    // a new address.
    if (m_qrCard) {
        if (!reachable) {
            m_qrCard->reject();
        } else if (text(SettingsScreenModel::qrText(m_dependencies.sharing.sharedAddress())) != m_qrText) {
            // The replacement image is presented only if `m_qrCard` is null when it arrives, so
            // the rejected card has to be deleted by then.
            m_qrCard->reject();
            showShareQrCode();
        }
    }
}

void SettingsViewController::updateDownloadFolderLabel() {
    m_folderRow->setDetailText(text(m_model.downloadFolderLabel()));
}

// Runs before the list shows. Selecting a row this way blocks the box's signals, so nothing is
// written.
void SettingsViewController::pickerCellDidOpen(PickerTableViewCell&) {
    // An opened picker always shows the stored value, in both rows.
    m_searchEngineCell->selectStoredRow();
    m_partsCell->selectStoredRow();
}

// Nothing is left to do on closing: a choice is stored by the cell's own `activated` handler.
void SettingsViewController::pickerCellDidClose(PickerTableViewCell&) {}

// Only asks; the clearing runs from the destructive action's handler. Cancel has no handler, so it
// changes nothing.
void SettingsViewController::askToClearHistoryAndCache() {
    Alert sheet;
    sheet.title = Localized::clearHistoryQuestion();
    sheet.style = AlertStyle::actionSheet;
    sheet.appearance = AlertAppearance::system;
    sheet.actions.push_back(
        {Localized::clearCache(), AlertActionStyle::destructive, [screen = QPointer(this)](const auto&) {
             // Both are tested: the screen may have been destroyed, and an empty callback would
             // throw when called.
             if (screen && screen->m_dependencies.clearHistoryAndCache) {
                 screen->m_dependencies.clearHistoryAndCache();
             }
         }});
    sheet.actions.push_back({Localized::cancel(), AlertActionStyle::cancel, nullptr});
    auto* dialog = new AlertDialog(std::move(sheet), this);
    dialog->open();
}

void SettingsViewController::chooseDownloadFolder() {
    // The chooser starts at the folder the model names. Its answer goes through
    // saveDownloadFolder(), the one place that handles a refusal.
    presentFolderChooser(this, text(Localized::downloadHere()), m_model.downloadFolderToOpen(),
                         [screen = QPointer(this)](const std::filesystem::path& folder) {
                             if (screen) {
                                 screen->saveDownloadFolder(folder);
                             }
                         });
}

void SettingsViewController::saveDownloadFolder(const std::filesystem::path& folder) {
    if (!m_model.saveDownloadFolder(folder)) {
        Alert alert;
        alert.title = Localized::error();
        alert.message = Localized::downloadFolderRefused();
        alert.actions.push_back({Localized::ok(), AlertActionStyle::cancel, nullptr});
        auto* dialog = new AlertDialog(std::move(alert), this);
        dialog->open();
    }
    // Runs in both cases; after a refusal it shows again the folder the model still holds.
    updateDownloadFolderLabel();
}

void SettingsViewController::showShareHelp() {
    m_dependencies.analytics.track("Share Help Shown");
    auto* content = new RadialGradientView;
    // A factor of 180 divides the colour's brightness by 1.8.
    content->topColor = Theme::systemOrange().darker(180);
    content->bottomColor = palette().color(QPalette::Base);
    content->radius = 1.2;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 8);
    auto* title = new QLabel(text(Localized::wifiFileSharing()));
    QFont bold = title->font();
    bold.setBold(true);
    // A 10-point label font becomes 12 points.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    auto* body = new QLabel(text(Localized::shareHelpText()));
    body->setWordWrap(true);
    for (auto* label : {title, body}) {
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
    }
    auto* card =
        new AlertCard(content, {{.title = text(Localized::ok()), .handler = nullptr, .color = Theme::systemOrange()}},
                      CARD_WIDTH, this);
    card->open();
}

void SettingsViewController::showShareQrCode() {
    // Tested here as well as on the row, because refreshControls() and outside callers reach this
    // method without a click.
    if (!SettingsScreenModel::isQrRowEnabled(m_dependencies.sharing.serverState())) {
        return;
    }
    m_dependencies.analytics.track("Share QR Shown");
    const QString qrText = text(SettingsScreenModel::qrText(m_dependencies.sharing.sharedAddress()));
    // Marks the latest request. If address A is asked for and then B before A's image is ready,
    // this holds B, so A's image fails the comparison below and is dropped. Two requests for the
    // same address both match, but the second finds the first one's card open and is dropped too.
    m_qrText = qrText;
    // Encoding and painting happen off the main queue, which QImage allows. The QPointer is only
    // carried along here and is not read until the work is back on the main queue.
    Queue::global()->async([screen = QPointer(this), qrText] {
        QImage image = makeQrCodeImage(qrText);
        Queue::main()->async([screen, qrText, image = std::move(image)] {
            // A code made for an address that has moved on meanwhile is dropped.
            if (screen && screen->m_qrText == qrText && !screen->m_qrCard) {
                screen->presentQrCode(qrText, image);
            }
        });
    });
}

// Runs on the main queue, as the view turns the image into a QPixmap. The image is not tested: a
// text that could not be encoded gives a card with the address and no code.
void SettingsViewController::presentQrCode(const QString& qrText, const QImage& image) {
    auto* view = new QrCodeView(qrText, image);
    // Remembering the card is what lets refreshControls() close or replace it. The QPointer clears
    // itself when the card is deleted, so a later request can open a new one.
    m_qrCard = new AlertCard(
        view, {{.title = text(Localized::ok()), .handler = nullptr, .color = Theme::systemOrange()}}, CARD_WIDTH, this);
    m_qrCard->open();
}

} // namespace vorn::shell
