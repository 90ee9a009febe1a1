/*
 * Lets the user move, resize and restyle the objects of a printed form on a picture of its page.
 * DesignCanvas draws the bands and turns mouse and arrow keys into new rectangles; ReportDesigner
 * puts a property panel beside it. Canvas changes pass through changeSelection, whose signal
 * refills the panel through showSelection, while panel changes pass through applyProperties, which
 * only repaints the canvas. The flag m_showing keeps a refill of the panel from being taken for an
 * edit. There is no apply step: each change goes into the form at once, and closing merely accepts
 * the dialog.
 */
#include "ui/report/designer.h"

#include "data/report/layout.h"
#include "data/report/paint.h"
#include "ui/common/guard.h"
#include "ui/common/polish.h"
#include "ui/common/uiport.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace report;

namespace {

// Height of the title strip over each band. The strips exist only on the canvas, so positions
// there run ahead of the form's by one strip for each band down to and including the object's own.
constexpr double CaptionHeight = 16;
constexpr double HandleSize = 7;

// The page footer leaves the switch for the shared return at the end, so the function returns a
// caption whatever the kind. With no default case, compilers can warn when a kind is added and not
// handled.
QString bandCaption(const Band& b)
{
    switch (b.kind) {
    case BandKind::GroupHeader:
        return QStringLiteral("%1: سرگروه (%2)").arg(b.name, b.groupField);
    case BandKind::MasterData:
        return QStringLiteral("%1: داده").arg(b.name);
    case BandKind::GroupFooter:
        return QStringLiteral("%1: پاگروه").arg(b.name);
    case BandKind::PageFooter:
        break;
    }
    return QStringLiteral("%1: پاصفحه").arg(b.name);
}

} // namespace

DesignCanvas::DesignCanvas(Template& form, QWidget* parent) : QWidget(parent), m_form(form)
{
    // Without a focus policy the widget would get no arrow keys; this one takes focus by click and
    // by Tab.
    setFocusPolicy(Qt::StrongFocus);
    setLayoutDirection(Qt::LeftToRight); // the page has its own geometry
    const QSizeF page = form.pageSizePx();
    // One pixel more than the page, so that a line drawn exactly on its right or bottom edge still
    // falls inside the widget.
    setFixedSize(int(page.width()) + 1, int(page.height()) + 1);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

// Adds up the strips and heights of the bands above, then the band's own strip. With the printable
// area starting at 40 and bands 100 and 50 high, band 0 begins at 40 + 16 = 56 and band 1 at 40 +
// 16 + 100 + 16 = 172.
QPointF DesignCanvas::bandOrigin(int band) const
{
    const QRectF printable = m_form.printableRectPx();
    double y = printable.top();
    for (int i = 0; i < band && i < m_form.bands.size(); ++i)
        y += CaptionHeight + m_form.bands[i].height;
    return QPointF(printable.left(), y + CaptionHeight);
}

// Object rectangles are stored relative to their band; this gives canvas coordinates, for drawing
// and hit tests. Neither index is checked, so both must be valid.
QRectF DesignCanvas::objectRect(int band, int object) const
{
    return m_form.bands[band].objects[object].rect.translated(bandOrigin(band));
}

// The square lies inside the bottom right corner. On an object smaller than the square it sticks
// out to the left and above, so even a 2 pixel object can be caught and enlarged.
QRectF DesignCanvas::resizeHandle(const QRectF& r) const
{
    return QRectF(r.right() - HandleSize, r.bottom() - HandleSize, HandleSize, HandleSize);
}

// The pointer leads into the band's object list, so it should be fetched anew for each use and not
// kept across a change of the form.
ReportObject* DesignCanvas::selection()
{
    if (m_band < 0 || m_object < 0)
        return nullptr;
    return &m_form.bands[m_band].objects[m_object];
}

void DesignCanvas::select(int band, int object)
{
    // An index out of range in either place clears both, so the pair is either wholly valid or -1,
    // -1. That is why the painting and mouse code can test m_band alone.
    const bool valid =
        band >= 0 && band < m_form.bands.size() && object >= 0 && object < m_form.bands[band].objects.size();
    m_band = valid ? band : -1;
    m_object = valid ? object : -1;
    update();
    emit selectionChanged();
}

void DesignCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The form on white paper, as it prints.
    p.fillRect(rect(), Qt::white);
    const QRectF printable = m_form.printableRectPx();
    for (int b = 0; b < m_form.bands.size(); ++b) {
        const Band& band = m_form.bands[b];
        const QPointF origin = bandOrigin(b);
        const QRectF caption(printable.left(), origin.y() - CaptionHeight, printable.width(), CaptionHeight);
        p.fillRect(caption, QColor(215, 225, 240));
        p.setPen(QColor(60, 60, 90));
        p.setFont(objectFont(11, false));
        // AlignAbsolute keeps the caption at the left even where Qt would mirror the alignment for
        // right to left text.
        p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter,
                   bandCaption(band));
        p.setPen(QPen(QColor(180, 180, 200), 1, Qt::DashLine));
        p.drawRect(QRectF(origin, QSizeF(printable.width(), band.height)));
        for (const ReportObject& o : band.objects) {
            const PlacedObject placed = placeForDesign(o, origin);
            // Text in black, as on the page: not in the grey of the last dotted outline.
            p.setPen(Qt::black);
            paintObject(p, placed);
            // An object without a frame would have no visible bounds to aim at, so it gets a
            // dotted outline here.
            if (!o.frame) {
                p.setPen(QPen(QColor(170, 170, 170), 0.5, Qt::DotLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(placed.rect);
            }
        }
    }
    // Drawn after all the bands, so that no other object covers the selection or its handle.
    if (m_band >= 0) {
        const QRectF r = objectRect(m_band, m_object);
        p.setPen(QPen(QColor(0, 90, 220), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.fillRect(resizeHandle(r), QColor(0, 90, 220));
    }
}

void DesignCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF pos = event->position();
    // The handle of the current selection is tested first. It is drawn on top, and where objects
    // overlap the search below could otherwise select a neighbour instead of starting the resize.
    if (m_band >= 0 && resizeHandle(objectRect(m_band, m_object)).contains(pos)) {
        m_drag = Drag::Resize;
    } else {
        int band = -1, object = -1;
        // Searches backwards because later objects are painted over earlier ones, so the first hit
        // is the one seen on top. The outer loop ends once band is set. A press on empty paper
        // finds nothing and clears the selection.
        for (int b = int(m_form.bands.size()) - 1; b >= 0 && band < 0; --b)
            for (int o = int(m_form.bands[b].objects.size()) - 1; o >= 0; --o)
                if (objectRect(b, o).contains(pos)) {
                    band = b;
                    object = o;
                    break;
                }
        select(band, object);
        m_drag = band >= 0 ? Drag::Move : Drag::None;
    }
    // The start of the drag is kept, and each move is worked out from it, not from the last
    // position. Limits applied on the way therefore do not add up: dragging past an edge and back
    // returns the object to its place.
    if (ReportObject* o = selection()) {
        m_pressPos = pos;
        m_pressRect = o->rect;
    }
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag == Drag::None || !selection())
        return;
    const QPointF d = event->position() - m_pressPos;
    QRectF r = m_pressRect;
    // Resizing keeps the top left corner and stops at 2 pixels: a 50 wide object pulled 80 to the
    // left gives max(2, -30) = 2, not a negative width.
    if (m_drag == Drag::Move)
        r.translate(d);
    else
        r.setSize(QSizeF(qMax(2.0, m_pressRect.width() + d.x()), qMax(2.0, m_pressRect.height() + d.y())));
    changeSelection(r);
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent*)
{
    m_drag = Drag::None;
}

void DesignCanvas::keyPressEvent(QKeyEvent* event)
{
    ReportObject* o = selection();
    QPointF d;
    switch (event->key()) {
    case Qt::Key_Left:
        d = QPointF(-1, 0);
        break;
    case Qt::Key_Right:
        d = QPointF(1, 0);
        break;
    case Qt::Key_Up:
        d = QPointF(0, -1);
        break;
    case Qt::Key_Down:
        d = QPointF(0, 1);
        break;
    default:
        // Other keys go to the base class, even with nothing selected, so that the dialog can
        // still react to keys such as Escape.
        QWidget::keyPressEvent(event);
        return;
    }
    if (!o)
        return;
    QRectF r = o->rect;
    // An arrow moves the object by one pixel; with Shift it changes the size by one, under the
    // same 2 pixel minimum as the mouse.
    if (event->modifiers() & Qt::ShiftModifier)
        r.setSize(QSizeF(qMax(2.0, r.width() + d.x()), qMax(2.0, r.height() + d.y())));
    else
        r.translate(d);
    changeSelection(r);
}

// The common end of mouse and keyboard changes: it holds the rectangle within the band's limits,
// stores it and tells the panel.
void DesignCanvas::changeSelection(const QRectF& bandRelative)
{
    ReportObject* o = selection();
    if (!o)
        return;
    const double bandWidth = m_form.printableRectPx().width();
    QRectF r = bandRelative;
    // In a band 700 wide, an object 100 wide can have its left edge from 0 to 600. Widening one at
    // 650 to 100 therefore shifts it back to 600. For an object wider than the band the inner qMax
    // makes the upper limit 0, since qBound needs its limits in order.
    r.moveLeft(qBound(0.0, r.left(), qMax(0.0, bandWidth - r.width())));
    // Only the top is limited; an object may reach below its band's height.
    r.moveTop(qMax(0.0, r.top()));
    o->rect = r;
    update();
    emit objectChanged();
}

QString ReportDesigner::captionFor(const QString& formName)
{
    // The form's file name means nothing to a teacher; the grades it prints for do.
    QString grades;
    if (formName == report::Report2)
        grades = QStringLiteral("پایه های اول تا سوم");
    else if (formName == report::Report)
        grades = QStringLiteral("پایه های چهارم و پنجم");
    else if (formName == report::Report1)
        grades = QStringLiteral("پایه ششم");
    // A form name that matches none of the three gets the plain title without grades.
    return grades.isEmpty() ? QStringLiteral("طراحی گزارش") : QStringLiteral("طراحی گزارش - %1").arg(grades);
}

ReportDesigner::ReportDesigner(Template& form, std::function<void()> preview, QWidget* parent)
    : QDialog(parent), m_form(form), m_preview(std::move(preview))
{
    polish::setUpWindow(this, {.title = captionFor(form.name),
                               .sizing = polish::WindowSetUp::Sizing::Fitted,
                               .size = QSize(1180, 780)});

    QScrollArea* scroll = buildCanvas();
    QLayout* side = buildPropertyPanel();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(side);
    layout->addWidget(scroll, 1);
    // The controls are connected only after they are built and filled, so their set-up does not
    // count as edits. showSelection comes last because it needs both the canvas and the panel.
    wireHandlers();
    showSelection();
}

QScrollArea* ReportDesigner::buildCanvas()
{
    canvas = new DesignCanvas(m_form, this);
    auto* scroll = new QScrollArea(this);
    // The scroll area takes ownership of the canvas and shows it at its fixed size.
    scroll->setWidget(canvas);
    scroll->setBackgroundRole(QPalette::Dark);
    return scroll;
}

// The selected object's properties, with the preview and close buttons under them.
QLayout* ReportDesigner::buildPropertyPanel()
{
    objectList = new QComboBox(this);
    // Each entry carries its band and object index as a QPoint, x for the band and y for the
    // object, which the activated handler passes to select. The list is filled once, as the
    // designer changes objects but adds and removes none.
    for (int b = 0; b < m_form.bands.size(); ++b)
        for (int o = 0; o < m_form.bands[b].objects.size(); ++o)
            objectList->addItem(m_form.bands[b].objects[o].name, QPoint(b, o));
    // A combo box selects its first entry when filled, which would name an object that is not
    // selected on the canvas.
    objectList->setCurrentIndex(-1);

    auto spin = [this] {
        auto* s = new QDoubleSpinBox(this);
        // The box shows two decimals and cuts values to its range, so what it displays can differ
        // from the stored rectangle: 12.3456 appears as 12.35.
        s->setRange(0, 1200);
        s->setDecimals(2);
        s->setSingleStep(1);
        return s;
    };
    leftEdit = spin();
    topEdit = spin();
    widthEdit = spin();
    heightEdit = spin();
    fontSizeEdit = new QSpinBox(this);
    fontSizeEdit->setRange(1, 96);
    fontSizeEdit->setSuffix(QStringLiteral(" px"));
    hAlignEdit = new QComboBox(this);
    // The order of the entries must follow the HAlign values, because the index is cast straight
    // to that type and back; the vertical list below depends on VAlign in the same way.
    hAlignEdit->addItems({QStringLiteral("چپ"), QStringLiteral("وسط"), QStringLiteral("راست")});
    vAlignEdit = new QComboBox(this);
    vAlignEdit->addItems({QStringLiteral("بالا"), QStringLiteral("وسط"), QStringLiteral("پایین")});
    textEdit = new QPlainTextEdit(this);
    textEdit->setMinimumHeight(120);

    auto* panel = new QFormLayout;
    panel->addRow(QStringLiteral("شیء:"), objectList);
    panel->addRow(QStringLiteral("چپ:"), leftEdit);
    panel->addRow(QStringLiteral("بالا:"), topEdit);
    panel->addRow(QStringLiteral("عرض:"), widthEdit);
    panel->addRow(QStringLiteral("ارتفاع:"), heightEdit);
    panel->addRow(QStringLiteral("اندازه قلم:"), fontSizeEdit);
    panel->addRow(QStringLiteral("تراز افقی:"), hAlignEdit);
    panel->addRow(QStringLiteral("تراز عمودی:"), vAlignEdit);
    panel->addRow(QStringLiteral("متن:"), textEdit);

    previewButton = new QPushButton(QStringLiteral("پیش نمایش"), this);
    closeButton = new QPushButton(QStringLiteral("بستن"), this);
    resetButton = new QPushButton(QStringLiteral("بازگرداندن طرح اولیه"), this);
    resetButton->setToolTip(QStringLiteral("همه تغییرات این فرم کنار گذاشته می شود و طرح اولیه برمی گردد"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(resetButton);
    buttons->addWidget(previewButton);
    buttons->addWidget(closeButton);
    auto* side = new QVBoxLayout;
    side->addLayout(panel);
    side->addStretch(1);
    side->addLayout(buttons);
    return side;
}

void ReportDesigner::wireHandlers()
{
    connect(canvas, &DesignCanvas::selectionChanged, this, [this] { showSelection(); });
    connect(canvas, &DesignCanvas::objectChanged, this, [this] { showSelection(); });
    // activated fires only for the user's own choice, so setting the current entry in
    // showSelection does not select the object a second time.
    connectGuarded(objectList, &QComboBox::activated, this, [this](int i) {
        const QPoint at = objectList->itemData(i).toPoint();
        canvas->select(at.x(), at.y());
    });
    // Each control changes only its own property, so that the others keep their exact values.
    connectGuarded(leftEdit, &QDoubleSpinBox::valueChanged, this,
                   [this](double v) { applyProperties([v](ReportObject& o) { o.rect.moveLeft(v); }); });
    // moveTop, like moveLeft above, keeps the size; setTop would hold the bottom edge still and
    // change the height.
    connectGuarded(topEdit, &QDoubleSpinBox::valueChanged, this,
                   [this](double v) { applyProperties([v](ReportObject& o) { o.rect.moveTop(v); }); });
    // The box allows 0, but the width is held to at least 1, and the height below likewise.
    connectGuarded(widthEdit, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        applyProperties([v](ReportObject& o) { o.rect.setWidth(qMax(1.0, v)); });
    });
    connectGuarded(heightEdit, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        applyProperties([v](ReportObject& o) { o.rect.setHeight(qMax(1.0, v)); });
    });
    connectGuarded(fontSizeEdit, &QSpinBox::valueChanged, this,
                   [this](int v) { applyProperties([v](ReportObject& o) { o.fontPx = v; }); });
    connectGuarded(hAlignEdit, &QComboBox::currentIndexChanged, this,
                   [this](int v) { applyProperties([v](ReportObject& o) { o.hAlign = HAlign(v); }); });
    connectGuarded(vAlignEdit, &QComboBox::currentIndexChanged, this,
                   [this](int v) { applyProperties([v](ReportObject& o) { o.vAlign = VAlign(v); }); });
    connectGuarded(textEdit, &QPlainTextEdit::textChanged, this, [this] {
        // The editor shows the text with the isolates that isolateReferences put in; they are
        // taken out again here so that they do not enter the form.
        const QString text = report::withoutIsolates(textEdit->toPlainText());
        applyProperties([&text](ReportObject& o) { o.text = text; });
    });
    connectGuarded(previewButton, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw, so a designer opened without a preview
        // ignores the button.
        if (m_preview)
            m_preview();
    });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connectGuarded(resetButton, &QPushButton::clicked, this, [this] { resetForm(); });
}

void ReportDesigner::resetForm()
{
    if (!ui().question(this, QStringLiteral("همه تغییرات این فرم کنار گذاشته شود و طرح اولیه برگردد؟")))
        return;
    // The new form replaces every object, so the selection is dropped straight afterwards, before
    // a repaint can use the old indices. Clearing it also empties the panel through
    // selectionChanged.
    m_form = makeTemplate(m_form.name);
    canvas->select(-1, -1);
    canvas->update();
    ui().notice(this, QStringLiteral("طرح اولیه فرم برگشت."));
}

void ReportDesigner::showSelection()
{
    // Setting a control's value fires the same signals as typing. With this flag up,
    // applyProperties ignores them, so rounded or cut values are not written back into an object
    // that was merely selected.
    m_showing = true;
    const ReportObject* o = canvas->selection();
    const bool any = o != nullptr;
    const bool text = any && o->kind == ObjectKind::Text;
    for (QWidget* w : std::initializer_list<QWidget*>{leftEdit, topEdit, widthEdit, heightEdit})
        w->setEnabled(any);
    // Font, alignment and text apply to text objects only; for other kinds the controls are still
    // filled but cannot be used.
    for (QWidget* w : std::initializer_list<QWidget*>{fontSizeEdit, hAlignEdit, vAlignEdit, textEdit})
        w->setEnabled(text);
    if (any) {
        objectList->setCurrentIndex(objectList->findText(o->name));
        leftEdit->setValue(o->rect.left());
        topEdit->setValue(o->rect.top());
        widthEdit->setValue(o->rect.width());
        heightEdit->setValue(o->rect.height());
        fontSizeEdit->setValue(o->fontPx);
        hAlignEdit->setCurrentIndex(int(o->hAlign));
        vAlignEdit->setCurrentIndex(int(o->vAlign));
        // setPlainText throws away the cursor position and undo history, so it runs only when the
        // text really differs. Moving an object thus leaves its text editor undisturbed.
        if (report::withoutIsolates(textEdit->toPlainText()) != o->text)
            textEdit->setPlainText(report::isolateReferences(o->text));
    } else {
        objectList->setCurrentIndex(-1);
        textEdit->clear();
    }
    m_showing = false;
}

// Runs one change on the selected object and repaints. It does not emit objectChanged, so the
// panel is not refilled under the control being typed in. The change runs before this returns,
// which is why the text handler may capture its local string by reference.
void ReportDesigner::applyProperties(const std::function<void(ReportObject&)>& change)
{
    if (m_showing)
        return;
    ReportObject* o = canvas->selection();
    if (!o)
        return;
    change(*o);
    canvas->update();
}
