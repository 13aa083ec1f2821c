#pragma once

#include "core/app/SettingsScreenModel.h"
#include "shell/settings/SettingsCellView.h"

#include <QComboBox>

namespace vorn::shell {

class PickerTableViewCell;

/// The screen's side of a picker: told when its list opens (before it shows) and closes.
class PickerCellDelegate {
public:
    virtual ~PickerCellDelegate() = default;
    virtual void pickerCellDidOpen(PickerTableViewCell& cell) = 0;
    virtual void pickerCellDidClose(PickerTableViewCell& cell) = 0;
};

/// The list of a picker row: tells before it opens and after it closes, and lets a
/// wheel over the closed list scroll the page instead of changing the choice.
class PickerComboBox final : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;
    void showPopup() override;
    void hidePopup() override;

signals:
    void aboutToOpen();
    void closed();

protected:
    void wheelEvent(QWheelEvent* event) override;
};

/// A settings row that chooses from a fixed list: the search engine or the number of
/// parts. Its label shows the option readers use; a choice (and only a choice: opening
/// the list on the stored row writes nothing) is stored and reported. GUI thread.
class PickerTableViewCell final : public SettingsCellView {
    Q_OBJECT

public:
    PickerTableViewCell(SettingsPicker picker, SettingsScreenModel& model, const QString& title,
                        QWidget* parent = nullptr);

    void setPickerDelegate(PickerCellDelegate* delegate) { m_delegate = delegate; }
    [[nodiscard]] SettingsPicker picker() const { return m_picker; }
    [[nodiscard]] PickerComboBox* comboBox() const { return m_combo; }
    /// Selects the stored value's row without writing anything.
    void selectStoredRow();
    /// Opens the list (a click on the row, Enter or Space).
    void open();

private:
    SettingsPicker m_picker;
    SettingsScreenModel& m_model;
    PickerComboBox* m_combo = nullptr;
    PickerCellDelegate* m_delegate = nullptr;
};

} // namespace vorn::shell
