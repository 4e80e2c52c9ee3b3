#pragma once
// The player settings dialog: per player either chance or six weights that score
// every candidate move. No OK or cancel: every change goes straight into the game
// state, so the next move already uses it.

#include <QDialog>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/game_state.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace ui {

class SpinEdit;

class TMoveValuesForm : public QDialog {
    Q_OBJECT

public:
    // Builds one radio button per player of `state` (PlayerCount taken now) and
    // shows player 1. `state` must outlive the dialog; it is written at every edit.
    TMoveValuesForm(QWidget* owner, engine::GameState& state);

    // The player being shown, 1..N, held as the "tag" property of PlayerGroup.
    int currentPlayer() const;

    // Makes the sender's player the current one, then shows its values. Loading
    // writes every weight back brought into 0..1000, into the player just chosen.
    // Senders other than the player buttons are ignored.
    void PlayerBtnClick(QObject* sender);
    // Stores the box's state in Random of the current player and enables the
    // weights exactly when the box is clear; the weights keep their values.
    void RandomCheckBoxClick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // A weight edit and the field of TMoveValues it edits.
    struct WeightEdit {
        SpinEdit* edit;
        std::int32_t engine::TMoveValues::*field;
    };

    void storeWeight(const WeightEdit& w);
    void placePlayerPanel();

    engine::GameState& state_;
    QFrame* PlayerPanel;
    QGroupBox* PlayerGroup;
    std::vector<QRadioButton*> playerButtons_;  // player p at p - 1
    QCheckBox* RandomCheckBox;
    QFrame* OptionPanel;
    std::array<WeightEdit, 6> weights_{};
    QPushButton* CloseBtn;
};

// What the main window's "&Zugbewertung..." does: creates the dialog owned by
// `owner`, shows it modally and destroys it when it closes, also when an
// exception ends the modal display.
void showMoveValuesDialog(QWidget* owner, engine::GameState& state);

}  // namespace ui
