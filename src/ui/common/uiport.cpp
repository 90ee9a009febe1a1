#include "ui/common/uiport.h"

#include "data/common/persiantext.h"
#include "ui/common/polish.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

namespace {

QWidget* parentOr(QWidget* parent)
{
    if (parent)
        return parent;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

class MessageBoxes final : public UiPort {
public:
    void error(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("خطا"), text, QMessageBox::Ok,
                        parentOr(parent));
        box.setLayoutDirection(Qt::RightToLeft);
        box.exec();
    }
    void message(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("پیام"), text, QMessageBox::Ok, parentOr(parent));
        box.setLayoutDirection(Qt::RightToLeft);
        box.exec();
    }
    void notice(QWidget* parent, const QString& text) override
    {
        QWidget* over = parentOr(parent);
        auto* note = new QLabel(text, nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        note->setAttribute(Qt::WA_DeleteOnClose);
        note->setAttribute(Qt::WA_ShowWithoutActivating);
        note->setLayoutDirection(Qt::RightToLeft);
        note->setAlignment(Qt::AlignCenter);
        note->setMargin(10);
        note->setStyleSheet(QStringLiteral(
            "QLabel { background: #2f5d8a; color: white; border-radius: 6px; font-weight: bold; }"));
        note->adjustSize();
        const QRect area =
            over ? over->frameGeometry() : QGuiApplication::primaryScreen()->availableGeometry();
        note->move(area.center().x() - note->width() / 2, area.bottom() - note->height() - 40);
        note->show();
        QTimer::singleShot(2500, note, &QWidget::close);
    }
    bool question(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("پرسش"), text,
                        QMessageBox::Yes | QMessageBox::No, parentOr(parent));
        box.setLayoutDirection(Qt::RightToLeft);
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }
    Unsaved unsaved(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("پرسش"), text, QMessageBox::NoButton,
                        parentOr(parent));
        box.setLayoutDirection(Qt::RightToLeft);
        QPushButton* write = box.addButton(QStringLiteral("ثبت نمرات"), QMessageBox::AcceptRole);
        QPushButton* drop = box.addButton(QStringLiteral("بستن بدون ثبت"), QMessageBox::DestructiveRole);
        QPushButton* back = box.addButton(QStringLiteral("بازگشت"), QMessageBox::RejectRole);
        // A key pressed by habit (Enter, Escape) goes back to the window: nothing lost, nothing written.
        box.setDefaultButton(back);
        box.setEscapeButton(back);
        box.exec();
        if (box.clickedButton() == write)
            return Unsaved::Register;
        if (box.clickedButton() == drop)
            return Unsaved::Discard;
        return Unsaved::Back;
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                         const QString& filter) override
    {
        return fileDialog(parent, caption, suggested, filter, QFileDialog::AcceptSave, QFileDialog::AnyFile);
    }
    QString openFileName(QWidget* parent, const QString& caption, const QString& filter) override
    {
        return fileDialog(parent, caption, QString(), filter, QFileDialog::AcceptOpen,
                          QFileDialog::ExistingFile);
    }
    QString directory(QWidget* parent, const QString& caption) override
    {
        return fileDialog(parent, caption, QString(), QString(), QFileDialog::AcceptOpen,
                          QFileDialog::Directory);
    }

private:
    // The one extension a save filter names ("Excel (*.xlsx)" gives "xlsx"), empty otherwise.
    static QString suffixOf(const QString& filter)
    {
        static const QRegularExpression one(QStringLiteral("^[^(]*\\(\\*\\.(\\w+)\\)$"));
        return one.match(filter.trimmed()).captured(1);
    }

    static QString withSuffix(const QString& file, const QString& suffix)
    {
        if (file.isEmpty() || suffix.isEmpty() ||
            file.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
            return file;
        return file + QLatin1Char('.') + suffix;
    }

    // Qt's dialog, whose question about replacing a file is asked of the name with its extension:
    // the dialog adds it to a name typed without one, and here it is added to one typed with another.
    // The question is asked here too: Qt's own is in English where its translation is missing.
    class SaveDialog : public polish::PersianFileDialog {
    public:
        using polish::PersianFileDialog::PersianFileDialog;
        void accept() override
        {
            dropReadingMarks();
            const QStringList files = selectedFiles();
            if (files.size() == 1 && !QFileInfo(files.first()).isDir()) {
                const QString file = withSuffix(files.first(), defaultSuffix());
                if (file != files.first()) {
                    // The dialog leaves the name being typed as it is.
                    if (QWidget* typing = focusWidget())
                        typing->clearFocus();
                    selectFile(file);
                }
                // Not replaced: the dialog stays for another name, as Qt's own question leaves it.
                if (acceptMode() == QFileDialog::AcceptSave && QFileInfo::exists(file) &&
                    !ui().question(this, replaceFileText(file)))
                    return;
            }
            polish::PersianFileDialog::accept();
        }
    };

    QString fileDialog(QWidget* parent, const QString& caption, const QString& suggested,
                       const QString& filter, QFileDialog::AcceptMode accept, QFileDialog::FileMode mode)
    {
#ifdef Q_OS_WIN
        // The system's own dialog, in the user's (Persian) regional settings.
        if (mode == QFileDialog::Directory)
            return QFileDialog::getExistingDirectory(parentOr(parent), caption);
        if (accept == QFileDialog::AcceptSave) {
            // The system's dialog would ask about replacing a file in the system's language; it is
            // asked here, of the name with its extension, and a no brings the dialog back.
            QFileDialog dialog(parentOr(parent), caption, suggested, filter);
            dialog.setAcceptMode(accept);
            dialog.setDefaultSuffix(suffixOf(filter));
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
            for (;;) {
                if (dialog.exec() != QDialog::Accepted)
                    return QString();
                const QString file = withSuffix(dialog.selectedFiles().value(0), suffixOf(filter));
                if (!QFileInfo::exists(file) || question(parent, replaceFileText(file)))
                    return file;
                dialog.selectFile(file);
            }
        }
        return QFileDialog::getOpenFileName(parentOr(parent), caption, QString(), filter);
#else
        // Qt's own dialog: its sizes and dates are shown in Persian digits and the Persian calendar.
        SaveDialog dialog(parentOr(parent), caption, suggested, filter);
        if (accept == QFileDialog::AcceptSave) {
            dialog.setDefaultSuffix(suffixOf(filter));
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        }
        dialog.setAcceptMode(accept);
        dialog.setFileMode(mode);
        if (mode == QFileDialog::Directory)
            dialog.setOption(QFileDialog::ShowDirsOnly);
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        return dialog.selectedFiles().value(0);
#endif
    }
};

MessageBoxes g_boxes;
UiPort* g_port = nullptr;

} // namespace

QString replaceFileText(const QString& file)
{
    return QStringLiteral("فایل «%1» از پیش هست. به جای آن نوشته شود؟")
        .arg(persian::isolated(polish::shownFileName(QFileInfo(file).fileName()),
                               persian::Reading::OwnDirection));
}

UiPort& ui()
{
    return g_port ? *g_port : g_boxes;
}

void setUi(UiPort* port)
{
    g_port = port;
}
