#include "ui/common/textlimit.h"

#include "data/store/sqltext.h"

#include <QLineEdit>
#include <QValidator>

namespace textlimit {

namespace {

class WholeCharacters : public QValidator {
public:
    using QValidator::QValidator;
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
    QString kept = text.left(width);
    if (!kept.isEmpty() && kept.back().isHighSurrogate())
        kept.chop(1);
    return kept;
}

void limit(QLineEdit* edit, int width)
{
    edit->setMaxLength(width);
    edit->setValidator(new WholeCharacters(edit));
}

} // namespace textlimit
