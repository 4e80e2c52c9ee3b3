#include "ui/board_view.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include "ui/board_layout.h"
#include "ui/toolkit.h"

namespace ui {

namespace {

const QEvent::Type FlushEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
// Beyond this many changed shapes one rectangle round them all is cheaper to hand over.
constexpr std::size_t kManyChanges = 64;
// The side of the smallest field that keeps a pixel of its fill inside its outline.
constexpr int kSmallestOutlinedField = 3;

template <class T>
T& itemAt(const support::TCollection& list, int index) {
    // The lists hold only what rebuild() put there; no need for a checked cast.
    return *static_cast<T*>(list.Object(index));
}

}  // namespace

BoardView::BoardView(QWidget* parent, const engine::GameState& state)
    : QFrame(parent), state_(state) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    // Every paint covers its whole area itself: the window behind needs no repaint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

BoardView::~BoardView() {
    // The shapes are plain records, not child widgets: nothing else would free them.
    clearLists();
}

void BoardView::clearLists() {
    // The shapes about to go must not be touched by a later flush.
    dirtyShapes_.clear();
    dirtyAreas_.clear();
    // Inner home rows first, so that clearing HomeRows frees lists that are empty.
    for (int p = 0; p < HomeRows.Count(); ++p) itemAt<support::TCollection>(HomeRows, p).Clear();
    HomeRows.Clear();
    FieldShapes.Clear();
    StartLabels.Clear();
}

void BoardView::rebuild(int players, int figures) {
    clearLists();
    const int height = labelHeight();
    const QString count = QString::number(figures);
    for (int i = 0; i < engine::kSectionLength * players; ++i) {
        auto* shape = new FieldShape;
        shape->tag = &state_.TrackTags[static_cast<std::size_t>(i)];
        FieldShapes.Add(shape);
    }
    for (int p = 1; p <= players; ++p) {
        auto* label = new StartLabel;
        label->text = count;
        label->colour = state_.Colors[static_cast<std::size_t>(p)];
        label->rect = QRect(0, 0, textWidth(count), height);
        StartLabels.Add(label);

        auto* row = new support::TCollection;
        HomeRows.Add(row);
        for (int f = 1; f <= figures; ++f) {
            auto* shape = new FieldShape;
            shape->tag =
                &state_.HomeTags[static_cast<std::size_t>(p)][static_cast<std::size_t>(f - 1)];
            row->Add(shape);
        }
    }
    // Not painted at once: in fast play a game may last less than a frame, and a board
    // painted now would show none of the figures placed before the frame.
    changed(rect());
}

void BoardView::applyLayout(const BoardLayout& layout) {
    const int fields = std::min<int>(FieldShapes.Count(), static_cast<int>(layout.track.size()));
    for (int i = 0; i < fields; ++i) track(i).rect = layout.track[static_cast<std::size_t>(i)];
    const int players = std::min<int>(playerCount(), static_cast<int>(layout.labels.size()));
    for (int p = 1; p <= players; ++p) {
        label(p).rect.moveTopLeft(layout.labels[static_cast<std::size_t>(p - 1)]);
        const auto& row = layout.homes[static_cast<std::size_t>(p - 1)];
        const auto& shapes = itemAt<support::TCollection>(HomeRows, p - 1);
        const int members = std::min<int>(shapes.Count(), static_cast<int>(row.size()));
        for (int k = 0; k < members; ++k)
            itemAt<FieldShape>(shapes, k).rect = row[static_cast<std::size_t>(k)];
    }
    changed(rect());
}

FieldShape& BoardView::track(int index) const { return itemAt<FieldShape>(FieldShapes, index); }

FieldShape& BoardView::home(int player, int memberIndex) const {
    return itemAt<FieldShape>(itemAt<support::TCollection>(HomeRows, player - 1), memberIndex);
}

int BoardView::homeCount(int player) const {
    return itemAt<support::TCollection>(HomeRows, player - 1).Count();
}

StartLabel& BoardView::label(int player) const {
    return itemAt<StartLabel>(StartLabels, player - 1);
}

void BoardView::fill(FieldShape& shape, engine::Colour colour) {
    if (shape.fill == colour) return;
    shape.fill = colour;
    if (shape.dirty) return;
    shape.dirty = true;
    dirtyShapes_.push_back(&shape);
    changed(QRect());
}

void BoardView::changed(const QRect& area) {
    if (!area.isEmpty()) dirtyAreas_.push_back(area);
    if (flushRequested_) return;
    flushRequested_ = true;
    if (flushRequest_)
        flushRequest_();
    else
        QCoreApplication::postEvent(this, new QEvent(FlushEvent));
}

void BoardView::flushChanges() {
    flushRequested_ = false;
    if (dirtyShapes_.size() + dirtyAreas_.size() > kManyChanges) {
        QRect all;
        for (const FieldShape* s : dirtyShapes_) all |= s->rect;
        for (const QRect& r : dirtyAreas_) all |= r;
        update(all);
    } else {
        for (const FieldShape* s : dirtyShapes_) update(s->rect);
        for (const QRect& r : dirtyAreas_) update(r);
    }
    for (FieldShape* s : dirtyShapes_) s->dirty = false;
    dirtyShapes_.clear();
    dirtyAreas_.clear();
}

bool BoardView::event(QEvent* e) {
    if (e->type() == FlushEvent) {
        flushChanges();
        return true;
    }
    if (e->type() == QEvent::FontChange) charWidths_.fill(0);
    return QFrame::event(e);
}

void BoardView::fillTrack(int index, engine::Colour colour) { fill(track(index), colour); }

void BoardView::fillHome(int player, int memberIndex, engine::Colour colour) {
    fill(home(player, memberIndex), colour);
}

void BoardView::setLabelText(int player, const QString& text) {
    StartLabel& l = label(player);
    if (l.text == text) return;
    const QRect before = l.rect;
    l.text = text;
    l.rect.setWidth(textWidth(text));
    changed(before.united(l.rect));
}

int BoardView::labelHeight() const { return fontMetrics().height(); }

int BoardView::textWidth(const QString& text) const {
    if (text.size() != 1 || text[0].unicode() >= charWidths_.size())
        return fontMetrics().horizontalAdvance(text);
    int& width = charWidths_[text[0].unicode()];
    if (width == 0) width = fontMetrics().horizontalAdvance(text);
    return width;
}

void BoardView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    painter.fillRect(area, palette().window());
    drawFrame(&painter);

    const QPen outline(Qt::black, 0);  // cosmetic: one pixel at any size
    painter.setPen(outline);
    const auto drawField = [&](const FieldShape& shape) {
        if (shape.rect.isEmpty() || !shape.rect.intersects(area)) return;
        // A square too small to hold a pixel of fill inside the outline would show
        // the outline alone, or nothing at all, and the figure on it would vanish:
        // such a field is its fill alone.
        if (shape.rect.width() < kSmallestOutlinedField ||
            shape.rect.height() < kSmallestOutlinedField) {
            painter.fillRect(shape.rect, toQColor(shape.fill));
            return;
        }
        painter.setBrush(toQColor(shape.fill));
        // The outline stays inside the shape's square.
        painter.drawEllipse(shape.rect.adjusted(0, 0, -1, -1));
    };

    // Creation order, so later shapes cover earlier ones as they overlap.
    for (int i = 0; i < FieldShapes.Count(); ++i) drawField(track(i));
    for (int p = 1; p <= playerCount(); ++p) {
        const StartLabel& l = label(p);
        if (l.rect.intersects(area)) {
            painter.fillRect(l.rect, Qt::white);
            painter.setPen(toQColor(l.colour));
            painter.drawText(l.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, l.text);
            painter.setPen(outline);
        }
        const auto& row = itemAt<support::TCollection>(HomeRows, p - 1);
        for (int k = 0; k < row.Count(); ++k) drawField(itemAt<FieldShape>(row, k));
    }
}

}  // namespace ui
