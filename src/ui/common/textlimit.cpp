/*
 * Holds input to a width in UTF-16 units by two routes. A line edit gets a maximum length and a
 * validator from limit, and refuseLonger then listens for the edit's rejected input to undo a cut
 * paste. SentenceMemo measures typed and pasted text before it goes in, and cuts whatever else
 * made the text too long once it has changed.
 */
#include "ui/common/textlimit.h"

#include "data/common/persiantext.h"
#include "data/store/sqltext.h"
#include "ui/common/uiport.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QStyle>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>
#include <QValidator>

namespace textlimit {

namespace {

class WholeCharacters : public QValidator {
public:
    using QValidator::QValidator;
    // Repairs the input in place and accepts it, so no edit is refused here. In «a», half a
    // character, «b» with the cursor at 3, the half at 1 goes, the cursor becomes 2, and stepping
    // i back has «b», now at 1, tested too.
    State validate(QString& input, int& pos) const override
    {
        for (int i = 0; i < input.size(); ++i) {
            if (!sql::storableAt(input, i)) {
                input.remove(i, 1);
                if (pos > i)
                    --pos;
                --i;
            }
        }
        return Acceptable;
    }
};

} // namespace

QString leftWhole(const QString& text, int width)
{
    if (text.size() <= width)
        return text;
    // Width 3 on two letters and an emoji, 4 units, keeps the letters and half the emoji; the half
    // is dropped, leaving 2 units.
    QString kept = text.left(width);
    if (!kept.isEmpty() && kept.back().isHighSurrogate())
        kept.chop(1);
    return kept;
}

void limit(QLineEdit* edit, int width)
{
    edit->setMaxLength(width);
    // The edit does not take ownership of a validator, so it is made the edit's child.
    edit->setValidator(new WholeCharacters(edit));
}

QString leftText(int left)
{
    return QStringLiteral("%1 نویسه مانده").arg(persian::number(qMax(0, left)));
}

QString fullText(int width)
{
    return QStringLiteral("توصیف بیش از %1 نویسه نمی گیرد.").arg(persian::number(width));
}

QString refusedText(int width)
{
    return QStringLiteral("متن چسبانده شده بیش از %1 نویسه است و گرفته نشد.").arg(persian::number(width));
}

void refuseLonger(QLineEdit* edit)
{
    // The edit cuts an insert at its maximum length before anything can look at it; the text it had
    // before, kept here, is put back when the insert was cut rather than refused outright.
    auto* before = new QString(edit->text());
    QObject::connect(edit, &QObject::destroyed, [before] { delete before; });
    QObject::connect(edit, &QLineEdit::textChanged, edit, [before](const QString& t) { *before = t; });
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit, before] {
        const int width = edit->maxLength();
        // The rejection arrives before textChanged, so *before is still the old text. At width 5,
        // «defg» pasted after «abc» leaves «abcde» here, which differs and is undone; a key typed
        // into a full edit changes nothing and gets only the notice.
        if (edit->text() == *before) {
            ui().notice(edit->window(), fullText(width));
            return;
        }
        // Copied now, because textChanged is about to overwrite *before with the cut text; the
        // timer restores it once the edit has finished its own change.
        const QString kept = *before;
        const int cursor = qMin(edit->cursorPosition(), int(kept.size()));
        QPointer<QLineEdit> guard(edit);
        QTimer::singleShot(0, edit, [guard, kept, cursor, width] {
            if (!guard)
                return;
            guard->setText(kept);
            guard->setCursorPosition(cursor);
            ui().notice(guard->window(), refusedText(width));
        });
    });
}

void showLeft(QLabel* label, const QString& text, int width)
{
    label->setText(leftText(width - int(text.size())));
}

SentenceMemo::SentenceMemo(int width, QWidget* parent) : QPlainTextEdit(parent), m_width(width)
{
    // The plain-text layout leaves its lines on the left whatever the widget's direction; a sentence
    // starts at the right edge as in the one-line sentence boxes.
    QTextOption option = document()->defaultTextOption();
    // The direction is read once, so the parent must already have its own when the memo is made.
    option.setTextDirection(layoutDirection());
    option.setAlignment(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft));
    document()->setDefaultTextOption(option);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { cutToWidth(); });
}

// The room left for text typed or pasted over the selection.
int SentenceMemo::roomFor(const QString& text) const
{
    // The selection will be replaced, so it counts as room: width 100, 95 units with 10 selected
    // and 20 pasted gives -5, which does not fit.
    const int selected = int(textCursor().selectedText().size());
    return m_width - (int(toPlainText().size()) - selected) - int(text.size());
}

void SentenceMemo::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    // Return types «\r», which is not printable yet adds a unit; Backspace passes, so a full box
    // can still be shortened.
    const bool printable = !typed.isEmpty() && (typed.at(0).isPrint() || typed == QStringLiteral("\r"));
    if (printable && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && roomFor(typed) < 0) {
        ui().notice(window(), fullText(m_width));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void SentenceMemo::insertFromMimeData(const QMimeData* source)
{
    if (source && source->hasText() && roomFor(source->text()) < 0) {
        ui().notice(window(), refusedText(m_width));
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void SentenceMemo::cutToWidth()
{
    const QString text = toPlainText();
    if (text.size() <= m_width)
        return;
    QTextCursor cursor = textCursor();
    const int position = qMin(cursor.position(), m_width);
    // setPlainText would signal textChanged and enter this method again. It also resets the
    // cursor, hence the position saved above.
    const QSignalBlocker block(this);
    setPlainText(leftWhole(text, m_width));
    cursor = textCursor();
    cursor.setPosition(position);
    setTextCursor(cursor);
}

} // namespace textlimit
