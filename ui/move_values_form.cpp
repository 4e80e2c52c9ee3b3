#include "ui/move_values_form.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <algorithm>
#include <memory>

#include "support/widgets/pixel_font.h"
#include "ui/spin_edit.h"
#include "ui/toolkit.h"

namespace ui {

namespace {

// The dialog's designed outer size is 368 x 333. At its client height the player
// buttons from the 22nd on lie below the group box's lower edge.
const QSize kClientSize = clientSizeOf(368, 333);
constexpr int kPlayerPanelWidth = 98;
constexpr int kButtonLeft = 7;
constexpr int kButtonWidth = 85;
constexpr int kButtonHeight = 14;
constexpr int kFirstButtonTop = 13;
constexpr int kButtonSpacing = 14;
constexpr int kWeightMax = 1000;

const char* const kTagProperty = "tag";

QFont arial(int pixels) { return support::pixelFont(QStringLiteral("Arial"), pixels); }

// A group box whose frame runs through the middle of its title, so the player
// buttons placed from top 13 on sit inside the frame rather than across its line.
class PlayerGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QFontMetrics fm = fontMetrics();
        // An etched line: dark, with a light one just inside and below it.
        const QRect frame = rect().adjusted(0, fm.height() / 2, -2, -2);
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(frame);
        p.setPen(palette().color(QPalette::Light));
        p.drawRect(frame.translated(1, 1));
        const QRect caption(8, 0, fm.horizontalAdvance(title()) + 4, fm.height());
        p.fillRect(caption, palette().window());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(caption, Qt::AlignCenter, title());
    }
};

struct WeightRow {
    const char* name;
    const char* label;
    const char* hint;  // empty: none
    std::int32_t engine::TMoveValues::*field;
    int top;
};

constexpr WeightRow kWeightRows[] = {
    {"PositionEdit", "Position", "Position auf dem Weg zum Häuschen",
     &engine::TMoveValues::Position, 13},
    {"GetHomeEdit", "Häuschen", "Möglichkeit ins Häuschen zu ziehen ",
     &engine::TMoveValues::GetHome, 39},
    {"EnemyPosEdit", "Feindposition", "Möglichkeit zum Schlagen", &engine::TMoveValues::EnemyPos,
     65},
    {"HitEdit", "Schlagen", "Möglichkeit zum Schlagen", &engine::TMoveValues::Hit, 91},
    {"HitDistEdit", "Schlagdistanz", "", &engine::TMoveValues::HitDist, 117},
    {"EnemyDistEdit", "Feinddistanz", "", &engine::TMoveValues::EnemyDist, 143},
};

}  // namespace

TMoveValuesForm::TMoveValuesForm(QWidget* owner, engine::GameState& state)
    : QDialog(owner), state_(state) {
    setWindowTitle(QStringLiteral("Spielereinstellungen"));
    setFont(arial(13));

    PlayerPanel = new QFrame(this);
    PlayerPanel->setObjectName(QStringLiteral("PlayerPanel"));
    PlayerPanel->setFrameShape(QFrame::NoFrame);
    PlayerGroup = new PlayerGroupBox(QStringLiteral("Spieler"), PlayerPanel);
    PlayerGroup->setObjectName(QStringLiteral("PlayerGroup"));
    PlayerGroup->setFont(arial(11));
    PlayerGroup->setProperty(kTagProperty, 1);

    // The per-player tables hold 32 entries and the form is designed for at least two.
    const int n = std::clamp(state.PlayerCount, 2, engine::kMaxPlayers);
    for (int p = 1; p <= n; ++p) {
        auto* btn = new QRadioButton(QString::fromStdString(state.PlayerNames[p]), PlayerGroup);
        btn->setObjectName(QStringLiteral("PlayerBtn%1").arg(p));
        btn->setProperty(kTagProperty, p);
        btn->setGeometry(kButtonLeft, kFirstButtonTop + (p - 1) * kButtonSpacing, kButtonWidth,
                         kButtonHeight);
        QPalette pal = btn->palette();
        pal.setColor(QPalette::WindowText, toQColor(state.Colors[p]));
        pal.setColor(QPalette::ButtonText, toQColor(state.Colors[p]));
        btn->setPalette(pal);
        connect(btn, &QRadioButton::toggled, this, [this, btn](bool checked) {
            if (checked) PlayerBtnClick(btn);
        });
        playerButtons_.push_back(btn);
    }

    RandomCheckBox = new QCheckBox(QStringLiteral("Zufälliges Spiel"), this);
    RandomCheckBox->setObjectName(QStringLiteral("RandomCheckBox"));
    RandomCheckBox->setGeometry(111, 15, 111, 13);
    connect(RandomCheckBox, &QCheckBox::toggled, this, [this] { RandomCheckBoxClick(); });

    OptionPanel = new QFrame(this);
    OptionPanel->setObjectName(QStringLiteral("OptionPanel"));
    OptionPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    OptionPanel->setGeometry(104, 34, 249, 199);
    for (std::size_t i = 0; i < std::size(kWeightRows); ++i) {
        const WeightRow& row = kWeightRows[i];
        auto* edit = new SpinEdit(OptionPanel);
        edit->setObjectName(QString::fromLatin1(row.name));
        edit->setRange(0, kWeightMax);
        edit->setGeometry(111, row.top, 72, 26);
        edit->setToolTip(QString::fromUtf8(row.hint));
        auto* label = new QLabel(QString::fromUtf8(row.label), OptionPanel);
        label->adjustSize();
        label->move(20, row.top + 3);
        weights_[i] = {edit, row.field};
        connect(edit, &SpinEdit::changed, this, [this, i] { storeWeight(weights_[i]); });
    }

    CloseBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                               QStringLiteral("&Schließen"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setGeometry(184, 240, 105, 33);
    CloseBtn->setAutoDefault(false);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);

    QWidget* previous = playerButtons_.front();
    for (QWidget* next : playerButtons_) {
        if (next != previous) setTabOrder(previous, next);
        previous = next;
    }
    setTabOrder(previous, RandomCheckBox);
    previous = RandomCheckBox;
    for (const WeightEdit& w : weights_) {
        setTabOrder(previous, w.edit);
        previous = w.edit;
    }
    setTabOrder(previous, CloseBtn);

    resize(kClientSize);
    placePlayerPanel();  // a hidden dialog gets its resize event only when shown
    // Selecting the first player runs PlayerBtnClick, which shows its values.
    playerButtons_.front()->setChecked(true);
}

int TMoveValuesForm::currentPlayer() const { return PlayerGroup->property(kTagProperty).toInt(); }

void TMoveValuesForm::PlayerBtnClick(QObject* sender) {
    const auto* btn = qobject_cast<QRadioButton*>(sender);
    if (btn == nullptr ||
        std::find(playerButtons_.begin(), playerButtons_.end(), btn) == playerButtons_.end())
        return;
    // The player changes first, so the writes that loading sets off reach the
    // player just chosen and never the previous one.
    PlayerGroup->setProperty(kTagProperty, btn->property(kTagProperty));
    const engine::TMoveValues& mv = state_.MoveValues[currentPlayer()];
    RandomCheckBox->setChecked(mv.Random);
    for (const WeightEdit& w : weights_) {
        w.edit->setValue(mv.*w.field);
        // An unchanged text fires no change, yet the stored weight may lie outside
        // the range the edit shows; the write-back must happen either way.
        storeWeight(w);
    }
    OptionPanel->setEnabled(!RandomCheckBox->isChecked());
}

void TMoveValuesForm::RandomCheckBoxClick() {
    state_.MoveValues[currentPlayer()].Random = RandomCheckBox->isChecked();
    OptionPanel->setEnabled(!RandomCheckBox->isChecked());
}

void TMoveValuesForm::storeWeight(const WeightEdit& w) {
    state_.MoveValues[currentPlayer()].*w.field = w.edit->value();
}

void TMoveValuesForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placePlayerPanel();
}

void TMoveValuesForm::placePlayerPanel() {
    // The player list grows with the dialog; buttons below its lower edge are
    // clipped by the group box, nothing scrolls.
    PlayerPanel->setGeometry(0, 0, kPlayerPanelWidth, height());
    PlayerGroup->setGeometry(PlayerPanel->rect());
}

void showMoveValuesDialog(QWidget* owner, engine::GameState& state) {
    const auto dialog = std::make_unique<TMoveValuesForm>(owner, state);
    dialog->exec();
}

}  // namespace ui
