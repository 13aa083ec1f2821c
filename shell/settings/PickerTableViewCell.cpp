/*
 * Keeps a combo box in step with a stored setting. The box announces opening and closing through
 * signals, which the cell passes on to its delegate if one is set. A row picked by the user goes
 * to the model; a row selected by code does not.
 */
#include "shell/settings/PickerTableViewCell.h"

#include <QAbstractItemView>
#include <QWheelEvent>

namespace vorn::shell {

void PickerComboBox::showPopup() {
    // Sent before the base class shows the list, so a listener can still correct the selected row.
    emit aboutToOpen();
    QComboBox::showPopup();
}

void PickerComboBox::hidePopup() {
    QComboBox::hidePopup();
    emit closed();
}

void PickerComboBox::wheelEvent(QWheelEvent* event) {
    // A wheel passing over a closed list belongs to the page around it.
    event->ignore();
}

PickerTableViewCell::PickerTableViewCell(SettingsPicker picker, SettingsScreenModel& model, const QString& title,
                                         QWidget* parent)
    : SettingsCellView(title, parent), m_picker(picker), m_model(model) {
    m_combo = new PickerComboBox;
    m_combo->setObjectName(picker == SettingsPicker::searchEngine ? QStringLiteral("searchEnginePicker")
                                                                  : QStringLiteral("partsPicker"));
    m_combo->setFocusPolicy(Qt::StrongFocus);
    for (const auto& option : SettingsScreenModel::options(picker)) {
        m_combo->addItem(QString::fromStdString(option));
    }
    selectStoredRow();
    addControl(m_combo);
    setActivatable(true);
    // Focus given to the row lands on the combo box.
    setFocusProxy(m_combo);
    connect(this, &SettingsCellView::activated, this, &PickerTableViewCell::open);
    connect(m_combo, &PickerComboBox::aboutToOpen, this, [this] {
        if (m_delegate) {
            m_delegate->pickerCellDidOpen(*this);
        }
    });
    connect(m_combo, &PickerComboBox::closed, this, [this] {
        if (m_delegate) {
            m_delegate->pickerCellDidClose(*this);
        }
    });
    // `activated` is the user's choice; `currentIndexChanged` would also fire for the
    // stored row selected on opening.
    connect(m_combo, &QComboBox::activated, this, [this](int row) {
        m_model.choose(m_picker, row);
        // Read back from the model, so the box shows what is stored, not merely what was picked.
        selectStoredRow();
    });
}

void PickerTableViewCell::selectStoredRow() {
    // setCurrentIndex would otherwise emit currentIndexChanged for a selection that changes no
    // setting.
    const QSignalBlocker blocker(m_combo);
    m_combo->setCurrentIndex(m_model.selectedRow(m_picker));
}

void PickerTableViewCell::open() {
    // A list already open is left alone, so `aboutToOpen` is not sent a second time.
    if (!m_combo->view()->isVisible()) {
        m_combo->showPopup();
    }
}

} // namespace vorn::shell
