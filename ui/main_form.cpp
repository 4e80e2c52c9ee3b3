#include "ui/main_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTimer>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/position.h"
#include "storage/results_log.h"
#include "storage/saved_game.h"
#include "storage/settings.h"
#include "storage/write_error.h"
#include "support/widgets/about_box.h"
#include "support/widgets/gauge.h"
#include "support/widgets/pixel_font.h"
#include "ui/board_layout.h"
#include "ui/board_view.h"
#include "ui/move_values_form.h"
#include "ui/panel_places.h"
#include "ui/qt_play_pump.h"
#include "ui/result_form.h"
#include "ui/spin_edit.h"
#include "ui/toolkit.h"

namespace ui {

namespace {

constexpr int kTitleHeight = 33;
constexpr int kPanelWidth = 101;
constexpr int kGaugeHeight = 16;
constexpr int kPanelFrame = 1;  // the panel's raised edge, inside which the gauge stands
// The narrowest gap that the panel leaves between two of its controls.
constexpr int kNarrowestGap = 2;
// The window may shrink as long as the gauge, which keeps to the bottom of the panel,
// stays below the lowest control instead of covering it; narrower than the panel the
// controls would be cut off at the left.
constexpr QSize kMinimumClientSize(kPanelWidth, kTitleHeight + lowestPanelEdge() + kNarrowestGap +
                                                    kGaugeHeight + kPanelFrame);
// The window is 653 x 480 outside, which leaves a board of side 420.
const QSize kClientSize = clientSizeOf(653, 480);

// Hints are kept with every control; only those meant to pop up become tool tips.
enum class Hint { Stored, PopsUp };

void setHint(QWidget* w, const QString& hint, Hint kind) {
    w->setProperty("hint", hint);
    if (kind == Hint::PopsUp) w->setToolTip(hint);
}

template <class W>
W* place(W* w, const ControlPlace& at) {
    w->setObjectName(QString::fromLatin1(at.name));
    w->setGeometry(at.x, at.y, at.width, at.height);
    return w;
}

// A label at its place, as large as its text.
QLabel* label(QWidget* parent, const ControlPlace& at, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(at.name));
    l->setTextFormat(Qt::PlainText);
    l->move(at.x, at.y);
    l->adjustSize();
    return l;
}

// Shows the hourglass while it lives, also when the work in between throws.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Whether a window of the program may put itself in front by itself, as the results
// window does after a game: not over a modal box, which waits for an answer that the
// user could no longer see nor give by clicking the covering window away, and not
// while the user works in another program.
bool mayComeToFront() {
    return QApplication::activeModalWidget() == nullptr && QApplication::activeWindow() != nullptr;
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : TMainForm(Seams{}, parent) {}

TMainForm::TMainForm(Seams seams, QWidget* parent)
    : QWidget(parent),
      seams_(std::move(seams)),
      random_(seams_.random ? *seams_.random : ownRandom_),
      clock_(seams_.clock ? *seams_.clock : ownClock_),
      game_(State, *this, random_, clock_),
      ownPump_(seams_.pump ? nullptr
                           : std::make_unique<QtPlayPump>(
                                 this, [this] { guarded([this] { loop_.timerTick(); }); })),
      pump_(seams_.pump ? *seams_.pump : *ownPump_),
      loop_(pump_, [this] { TurnStep(); }) {
    createControls();
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    connect(refreshTimer_, &QTimer::timeout, this,
            [this] { guarded([this] { refreshDisplay(); }); });
    sinceRefresh_.start();
    GamePanel->setFlushRequest([this] { scheduleRefresh(); });
    connectHandlers();
    guarded([this] { FormCreate(); });
}

TMainForm::~TMainForm() {
    // The state and the play loop go before the child widgets do: nothing a child
    // does while it is taken down (losing the focus, say) may reach a handler.
    for (QObject* c : findChildren<QObject*>()) disconnect(c, nullptr, this, nullptr);
    GamePanel->setFlushRequest({});
    // The results window reads the state.
    delete ResultForm.data();
}

void TMainForm::createControls() {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Tessarix"));
    setFont(support::pixelFont(QStringLiteral("Times New Roman"), 13));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setMinimumSize(kMinimumClientSize);
    resize(kClientSize);

    TitleMemo = new QPlainTextEdit(this);
    TitleMemo->setObjectName(QStringLiteral("TitleMemo"));
    TitleMemo->setTabChangesFocus(true);

    GamePanel = new BoardView(this, State);
    GamePanel->setObjectName(QStringLiteral("GamePanel"));

    MainOptionsPanel = new QFrame(this);
    MainOptionsPanel->setObjectName(QStringLiteral("MainOptionsPanel"));
    MainOptionsPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    MainOptionsPanel->setLineWidth(1);
    MainOptionsPanel->setFont(support::pixelFont(QStringLiteral("Arial"), 12));
    // In a window taller than wide the board reaches under the panel; the panel
    // covers it with its own background.
    MainOptionsPanel->setAutoFillBackground(true);
    QWidget* const p = MainOptionsPanel;

    NewBtn = place(new QPushButton(QStringLiteral("Neu"), p), panelPlace("NewBtn"));
    setHint(NewBtn, QStringLiteral("Neues Spiel"), Hint::PopsUp);
    PlayerNoEdit = place(new SpinEdit(p), panelPlace("PlayerNoEdit"));
    PlayerNoEdit->setRange(2, 15);
    PlayerNoEdit->setMaxLength(2);
    PlayerNoEdit->setValue(2);
    StartBtn = place(new QPushButton(QStringLiteral("Start"), p), panelPlace("StartBtn"));
    setHint(StartBtn, QStringLiteral("Spiel beginnen / fortsetzen"), Hint::PopsUp);
    StopBtn = place(new QPushButton(QStringLiteral("Stop"), p), panelPlace("StopBtn"));
    setHint(StopBtn, QStringLiteral("Spiel unterbrechen"), Hint::PopsUp);

    Label1 = label(p, panelPlace("Label1"), QStringLiteral("Zug: "));
    setHint(Label1, QStringLiteral("Zugnummer"), Hint::Stored);
    ZugNo = label(p, panelPlace("ZugNo"), QStringLiteral("0"));
    // Room for a long game's move number without resizing on every round.
    ZugNo->resize(kPanelWidth - 2 - ZugNo->x(), ZugNo->height());
    setHint(ZugNo, QStringLiteral("Zugnummer"), Hint::Stored);
    NumberLabel = label(p, panelPlace("NumberLabel"), QStringLiteral("Gewürfelt:"));
    setHint(NumberLabel, QStringLiteral("Zuletzt gewürfelte Zahl"), Hint::PopsUp);
    CubeNoLabel = label(p, panelPlace("CubeNoLabel"), QStringLiteral("0"));
    TimerLabel = label(p, panelPlace("TimerLabel"), QStringLiteral("Timer"));

    IntervallEdit = place(new SpinEdit(p), panelPlace("IntervallEdit"));
    IntervallEdit->setRange(-1000, 10000);
    IntervallEdit->setMaxLength(4);
    IntervallEdit->setValue(0);
    setHint(IntervallEdit, QStringLiteral("Würfelintervall einstellen"), Hint::PopsUp);

    ShowResultBtn = place(new QPushButton(QStringLiteral("^"), p), panelPlace("ShowResultBtn"));
    ShowBox = place(new QCheckBox(QStringLiteral("Anzeige"), p), panelPlace("ShowBox"));
    ShowBox->setChecked(true);
    setHint(ShowBox, QStringLiteral("Anzeige ein/ausschalten"), Hint::PopsUp);
    ValueBtn =
        place(new QPushButton(QStringLiteral("&Zugbewertung..."), p), panelPlace("ValueBtn"));
    setHint(ValueBtn, QStringLiteral("Spielerstärke einstellen"), Hint::PopsUp);
    PlaceCheckBox =
        place(new QCheckBox(QStringLiteral("Plazierung"), p), panelPlace("PlaceCheckBox"));
    PlaceCheckBox->setChecked(true);
    setHint(PlaceCheckBox, QStringLiteral("Plazierung oder nur Sieg"), Hint::PopsUp);
    Label2 = label(p, panelPlace("Label2"), QStringLiteral("Spiele"));
    GameCounterEdit = place(new SpinEdit(p), panelPlace("GameCounterEdit"));
    GameCounterEdit->setRange(0, 0);
    GameCounterEdit->setValue(0);
    setHint(GameCounterEdit, QStringLiteral("Anzahl der zu spielenden Spiele"), Hint::PopsUp);

    InfoBtn = place(new QPushButton(QStringLiteral("Info..."), p), panelPlace("InfoBtn"));
    CloseBtn = place(new QPushButton(QStringLiteral("&Schließen"), p), panelPlace("CloseBtn"));
    CloseBtn->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    GamesGauge = new support::TGauge(p);
    GamesGauge->setObjectName(QStringLiteral("GamesGauge"));
    // The bar in the colour the style gives a selection: the look of a progress bar.
    GamesGauge->setForeColor(palette().color(QPalette::Highlight));
    GamesGauge->setMaxValue(GameCounterEdit->value());
    setHint(GamesGauge, QStringLiteral("Bereits durchgeführte Spiele"), Hint::Stored);

    QWidget* const order[] = {PlayerNoEdit, NewBtn,        StartBtn, StopBtn,       IntervallEdit,
                              ShowBox,      ShowResultBtn, ValueBtn, PlaceCheckBox, GameCounterEdit,
                              InfoBtn,      CloseBtn,      TitleMemo};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    PlayerNoEdit->setFocus();
    // The panel's controls stay usable when a narrow window makes the board overlap it.
    MainOptionsPanel->raise();
    FormResize();
}

void TMainForm::connectHandlers() {
    const auto bind = [this](QPushButton* button, void (TMainForm::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { guarded([=, this] { (this->*handler)(); }); });
    };
    bind(NewBtn, &TMainForm::NewBtnClick);
    bind(StartBtn, &TMainForm::StartBtnClick);
    bind(StopBtn, &TMainForm::StopBtnClick);
    bind(ShowResultBtn, &TMainForm::ShowResultBtnClick);
    bind(ValueBtn, &TMainForm::ValueBtnClick);
    bind(InfoBtn, &TMainForm::InfoBtnClick);
    bind(CloseBtn, &TMainForm::CloseBtnClick);
    // A check box's click runs also when the program sets its state.
    connect(ShowBox, &QCheckBox::toggled, this, [this] { guarded([this] { ShowBoxClick(); }); });
    connect(IntervallEdit, &SpinEdit::changed, this,
            [this] { guarded([this] { IntervallEditChange(); }); });
    connect(GameCounterEdit, &SpinEdit::changed, this,
            [this] { guarded([this] { GameCounterEditChange(); }); });
    connect(GameCounterEdit, &SpinEdit::doubleClicked, this,
            [this] { guarded([this] { GameCounterEditDblClick(); }); });
}

// Start-up. The order matters: the settings reach the controls before the board
// exists, and the board stands before a saved series is put on it.
void TMainForm::FormCreate() {
    // The three files lie next to the executable, or next to the path a test gives.
    const QString exe = seams_.executablePath.isEmpty() ? QCoreApplication::applicationFilePath()
                                                        : seams_.executablePath;
    files_ = deriveFileNames(exe.toStdString());
    // The panel was laid out for 15 players, the game allows 32: raised before the
    // settings are read, so that a stored count up to 32 is kept.
    PlayerNoEdit->setMaximum(engine::kMaxPlayers);
    // Settings first: the edits' change handlers must run before the board exists.
    // Whatever the read refuses or fails on, the board below is built from the
    // controls' own valid values.
    guarded([this] { applySettings(); });
    if (State.PlayerCount < 2) State.PlayerCount = PlayerNoEdit->value();
    State.FigureCount = engine::kMaxFigures;
    // The box's handler runs only when its state changes: a box the settings left as
    // it was must reach the state too.
    State.Shown = ShowBox->isChecked();
    game_.BuildBoard(State.PlayerCount, State.FigureCount);
    // Nothing plays until "Start" or a resumed series starts the loop.
    loop_.Stopped = true;
    LayoutBoard(State.PlayerCount, State.FigureCount);
    // No series waits: the new board stands, "Start" begins one.
    if (!State.InPlaying) return;
    resumeSavedSeries();
}

// Each value goes to its control as a user's change would, so the control's
// handler runs: the interval reaches the play loop (still stopped), the display
// switch reaches Shown (no board yet, nothing to paint), the games count the gauge.
void TMainForm::applySettings() {
    std::string refusal;
    const storage::Settings s = storage::readSettings(files_.settings, random_, &refusal);
    if (!refusal.empty()) reportError(QString::fromStdString(refusal));
    IntervallEdit->setValue(s.Intervall);
    State.InPlaying = s.InPlaying;
    PlaceCheckBox->setChecked(s.Placed);
    State.Placed = PlaceCheckBox->isChecked();
    ShowBox->setChecked(s.Shown);
    GameCounterEdit->setValue(s.GamesNo);
    QStringList title;
    for (const std::string& line : s.TitleLines) title << QString::fromStdString(line);
    TitleMemo->setPlainText(title.join(QLatin1Char('\n')));
    // A stored count outside 2..32 becomes what the edit makes of it, so that the
    // board and the edit never disagree.
    PlayerNoEdit->setValue(s.PlayerNo);
    State.PlayerCount = PlayerNoEdit->value();
    State.PlayerNames = s.PlayerNames;
    State.Colors = s.Colors;
    State.Colors[0] = engine::kWhite;
    State.MoveValues = s.MoveValues;
}

void TMainForm::resumeSavedSeries() {
    // The hourglass while the saved game loads; it goes back however the load ends.
    const WaitCursor wait;
    storage::LoadResult loaded = storage::loadSavedGame(files_.savedGame, State);
    // Nothing of a load that stopped is kept: the fresh board stands, and the file
    // stays as it is for the user to look at.
    if (!loaded.loaded) {
        State.InPlaying = false;
        if (!loaded.message.empty()) reportError(QString::fromStdString(loaded.message));
        return;
    }
    // The series goes on by itself where it was closed, paced as the interval edit says.
    State = std::move(loaded.state);
    ShowPosition();
    ZugNo->setText(QString::number(State.MoveNo));
    GamesGauge->setProgress(State.GameNo - 1);
    LayoutBoard(State.PlayerCount, State.FigureCount);
    StartBtn->setText(QStringLiteral("Weiter"));
    loop_.start(IntervallEdit->value());
}

void TMainForm::guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        reportError(QString::fromUtf8(e.what()));
    } catch (...) {
        reportError(QStringLiteral("Unbekannter Fehler"));
    }
}

void TMainForm::reportError(const QString& text) {
    if (seams_.showError)
        seams_.showError(text);
    else
        QMessageBox::critical(this, QStringLiteral("Fehler"), text);
}

bool TMainForm::event(QEvent* e) {
    if (e->type() == QtPlayPump::AutoPlayEvent) {
        guarded([this] { AutoPlay(); });
        return true;
    }

    return QWidget::event(e);
}

void TMainForm::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    guarded([this] { FormResize(); });
}

// Memo along the top, panel along the right, the square board below the memo at
// the left; then the board laid out for the new side.
void TMainForm::FormResize() {
    const int w = width();
    const int h = height();
    TitleMemo->setGeometry(0, 0, w, kTitleHeight);
    const int below = std::max(0, h - kTitleHeight);
    MainOptionsPanel->setGeometry(w - kPanelWidth, kTitleHeight, kPanelWidth, below);
    GamesGauge->setGeometry(kPanelFrame, below - kPanelFrame - kGaugeHeight,
                            kPanelWidth - 2 * kPanelFrame, kGaugeHeight);
    const int side = h - kTitleHeight;
    GamePanel->setGeometry(0, kTitleHeight, std::max(0, side), std::max(0, side));
    LayoutBoard(State.PlayerCount, State.FigureCount);
}

void TMainForm::closeEvent(QCloseEvent* e) {
    bool mayClose = false;
    guarded([this, &mayClose] { mayClose = FormCloseQuery(); });
    if (!mayClose) {
        e->ignore();
        return;
    }
    // A fast loop that is running must return, or the program cannot end.
    loop_.closing();
    if (ResultForm) ResultForm->close();
    e->accept();
}

bool TMainForm::FormCloseQuery() {
    switch (askSave()) {
        case SaveAnswer::Yes: {
            storage::Settings s;
            s.Intervall = IntervallEdit->value();
            s.InPlaying = State.MoveNo > 0;
            s.Placed = PlaceCheckBox->isChecked();
            s.Shown = ShowBox->isChecked();
            s.GamesNo = GameCounterEdit->value();
            s.TitleLines = titleLines();
            // What "Neu" would play next, not the players of the running game.
            s.PlayerNo = PlayerNoEdit->value();
            s.PlayerNames = State.PlayerNames;
            s.Colors = State.Colors;
            s.MoveValues = State.MoveValues;
            storage::writeSettings(files_.settings, s);
            if (State.MoveNo > 0) storage::writeSavedGame(files_.savedGame, State);
            return true;
        }
        case SaveAnswer::No:
            storage::deleteSavedGame(files_.savedGame);
            // The user chose to keep nothing: a folder that refuses the one value must
            // not keep the program from ending. At worst the next start resumes the
            // series, as after a crash.
            try {
                storage::clearInPlaying(files_.settings);
            } catch (const storage::WriteError& e) {
                reportError(QString::fromUtf8(e.what()));
            }
            return true;
        case SaveAnswer::Cancel:
            break;
    }
    return false;
}

// Escape or closing the box answers "Abbrechen".
TMainForm::SaveAnswer TMainForm::askSave() {
    if (seams_.askSave) return seams_.askSave();
    QMessageBox box(QMessageBox::Question, QStringLiteral("Bestätigen"),
                    QStringLiteral("Zustand abspeichern ?"), QMessageBox::NoButton, this);
    QPushButton* yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == yes) return SaveAnswer::Yes;
    if (box.clickedButton() == no) return SaveAnswer::No;
    return SaveAnswer::Cancel;
}

void TMainForm::LayoutBoard(int players, int figures) {
    const int side = GamePanel->height();
    // A minimised window has no board to place; restoring it lays the board out again.
    if (side <= 0 || players < 1 || GamePanel->trackCount() == 0) return;
    const LayoutKey key{side, players, figures, GamePanel->labelHeight()};
    if (key != layoutKey_) {
        layout_ = computeBoardLayout(side, players, figures, key.labelHeight);
        layoutKey_ = key;
    }
    GamePanel->applyLayout(layout_);
}

engine::Colour TMainForm::colour(int index) const { return State.Colors[index]; }

void TMainForm::ShowBoxClick() {
    State.Shown = ShowBox->isChecked();
    paintBoard(State.Shown);
}

// Fills every field from its tag and shows every start count, or, with `shown`
// false, blanks the board (white fields, "#").
void TMainForm::paintBoard(bool shown) {
    BoardView& b = *GamePanel;
    const auto fill = [this, shown](const FieldShape& s) {
        return shown ? colour(engine::tagPlayer(*s.tag)) : engine::kWhite;
    };
    for (int i = 0; i < b.trackCount(); ++i) b.fillTrack(i, fill(b.track(i)));
    for (int p = 1; p <= b.playerCount(); ++p) {
        b.setLabelText(p, shown ? QString::number(State.StartCount[p]) : QStringLiteral("#"));
        for (int k = 0; k < b.homeCount(p); ++k) b.fillHome(p, k, fill(b.home(p, k)));
    }
}

// A loaded position is shown whether the display is on or not; it then stands until
// the display is switched.
void TMainForm::ShowPosition() {
    if (const std::string fault = engine::placeFigures(State); !fault.empty())
        throw std::runtime_error(fault);
    paintBoard(true);
}

void TMainForm::NewBtnClick() {
    const WaitCursor wait;
    // Play that went on would carry the running series' results and game count over
    // to the new board, and its log block would mix two boards' players. Stopped as
    // "Stop" stops it, the next "Start" begins a new series on the new board.
    loop_.StopBtnClick();
    State.PlayerCount = PlayerNoEdit->bounded(PlayerNoEdit->value());
    if (ResultForm) {
        ResultForm->close();
        ResultForm = nullptr;
    }
    game_.BuildBoard(State.PlayerCount, State.FigureCount);
    LayoutBoard(State.PlayerCount, State.FigureCount);
    StartBtn->setText(QStringLiteral("Start"));
}

void TMainForm::StartBtnClick() {
    if (State.MoveNo == 0) game_.NewSeries();
    StartBtn->setText(QStringLiteral("Weiter"));
    PlayerNoEdit->setValue(State.PlayerCount);
    loop_.start(IntervallEdit->value());
}

void TMainForm::StopBtnClick() { loop_.StopBtnClick(); }

void TMainForm::IntervallEditChange() { loop_.IntervallEditChange(IntervallEdit->value()); }

void TMainForm::GameCounterEditChange() { GamesGauge->setMaxValue(GameCounterEdit->value()); }

// The user asks for the window: it comes to the front.
void TMainForm::GameCounterEditDblClick() { showResultWindow(true); }

void TMainForm::ShowResultBtnClick() { showResultWindow(true); }

void TMainForm::ValueBtnClick() { showMoveValuesDialog(this, State); }

void TMainForm::InfoBtnClick() { support::showAboutBox(this); }

void TMainForm::CloseBtnClick() { close(); }

void TMainForm::AutoPlay() {
    // A request that arrives while the fast loop pumps the events (another "Weiter", a
    // further change of the interval) would run a second loop inside the first, one
    // level deeper each time, until the stack runs out. The loop that runs already
    // plays on and reads the flags and the interval anew after every pass.
    if (autoPlaying_) return;
    const QScopedValueRollback<bool> running(autoPlaying_, true);
    loop_.AutoPlay();
}

void TMainForm::TurnStep() {
    ++turnSteps_;
    game_.TurnStep();
}

TResultForm* TMainForm::resultForm() const { return ResultForm.data(); }

TResultForm& TMainForm::resultWindow() {
    if (!ResultForm) ResultForm = new TResultForm(this, State);
    return *ResultForm;
}

void TMainForm::showResultWindow(bool toFront) {
    TResultForm& w = resultWindow();
    w.bringUp(toFront);
    w.ShowResults();
}

std::vector<std::string> TMainForm::titleLines() const {
    std::vector<std::string> lines;
    const QString text = TitleMemo->toPlainText();
    if (text.isEmpty()) return lines;
    QStringList parts = text.split(QLatin1Char('\n'));
    if (parts.back().isEmpty()) parts.removeLast();
    for (const QString& line : parts) lines.push_back(line.toStdString());
    return lines;
}

void TMainForm::EndSeries() {
    refreshDisplay();  // the final position, count and gauge, before the results
    loop_.seriesEnded();
    StartBtn->setText(QStringLiteral("Start"));
    const double endTime = clock_.now();
    // Timer play goes on while a modal box is open, so a series may end under one.
    showResultWindow(mayComeToFront());
    // A log that cannot be written throws after play has stopped; the engine then
    // ends the series all the same and the guard shows the message.
    storage::appendResultsLog(files_.resultsLog,
                              storage::resultsLogBlock(State, titleLines(), endTime));
    State.MoveNo = 0;
}

// engine::GameView

void TMainForm::scheduleRefresh() {
    if (refreshTimer_->isActive()) return;
    const qint64 since = sinceRefresh_.elapsed();
    refreshTimer_->start(
        since >= kRefreshMilliseconds ? 0 : static_cast<int>(kRefreshMilliseconds - since));
}

void TMainForm::refreshDisplay() {
    refreshTimer_->stop();
    sinceRefresh_.restart();
    GamePanel->flushChanges();
    if (pendingGauge_) GamesGauge->setProgress(*std::exchange(pendingGauge_, {}));
    if (pendingDice_) CubeNoLabel->setText(QString::number(*std::exchange(pendingDice_, {})));
    if (pendingMoveNo_) ZugNo->setText(QString::number(*std::exchange(pendingMoveNo_, {})));
    const bool bringUp = std::exchange(resultsBringUp_, false);
    if (std::exchange(resultsPending_, false) && ResultForm) {
        if (bringUp) ResultForm->bringUp(mayComeToFront());
        // The redraw comes late, when the next game may already be counted: it shows
        // the series as it stood when the last game ended.
        ResultForm->ShowResults(resultsGameNo_);
    }
}

void TMainForm::showDice(std::int32_t number) {
    pendingDice_ = number;
    scheduleRefresh();
}

void TMainForm::fillTrackField(std::int32_t index, std::int32_t colourIndex) {
    GamePanel->fillTrack(index, colour(colourIndex));
}

void TMainForm::fillHomeField(std::int32_t player, std::int32_t member, std::int32_t colourIndex) {
    GamePanel->fillHome(player, member, colour(colourIndex));
}

void TMainForm::showStartCount(std::int32_t player, std::int32_t count) {
    GamePanel->setLabelText(player, QString::number(count));
}

void TMainForm::showMoveNo(std::int64_t moveNo) {
    pendingMoveNo_ = moveNo;
    scheduleRefresh();
}

void TMainForm::boardBuilt(std::int32_t players, std::int32_t figures) {
    GamePanel->rebuild(players, figures);
}

void TMainForm::layoutBoard() { LayoutBoard(State.PlayerCount, State.FigureCount); }

std::int64_t TMainForm::gamesToPlay() const { return GameCounterEdit->value(); }

bool TMainForm::placementChecked() const { return PlaceCheckBox->isChecked(); }

bool TMainForm::displayChecked() const { return ShowBox->isChecked(); }

void TMainForm::seriesBegun() {
    // A redraw still waiting belongs to the series before.
    resultsPending_ = false;
    resultsBringUp_ = false;
    resultWindow();
}

void TMainForm::deleteSavedGame() { storage::deleteSavedGame(files_.savedGame); }

void TMainForm::gameFinished() {
    if (!ResultForm) return;
    // Brought up with the redraw at the next frame: in fast play many games may end
    // within one, and each bringing up is a request to the window manager.
    resultsBringUp_ = resultsBringUp_ || !isMinimized();
    resultsPending_ = true;
    resultsGameNo_ = State.GameNo;
    scheduleRefresh();
}

void TMainForm::gaugeProgress(std::int32_t games) {
    pendingGauge_ = games;
    scheduleRefresh();
}

void TMainForm::seriesEnded() { EndSeries(); }

}  // namespace ui
