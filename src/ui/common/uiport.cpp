#include "ui/common/uiport.h"

#include "ui/common/polish.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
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
    static QString fileDialog(QWidget* parent, const QString& caption, const QString& suggested,
                              const QString& filter, QFileDialog::AcceptMode accept,
                              QFileDialog::FileMode mode)
    {
#ifdef Q_OS_WIN
        // The system's own dialog, in the user's (Persian) regional settings.
        if (mode == QFileDialog::Directory)
            return QFileDialog::getExistingDirectory(parentOr(parent), caption);
        if (accept == QFileDialog::AcceptSave)
            return QFileDialog::getSaveFileName(parentOr(parent), caption, suggested, filter);
        return QFileDialog::getOpenFileName(parentOr(parent), caption, QString(), filter);
#else
        // Qt's own dialog: its sizes and dates are shown in Persian digits and the Persian calendar.
        polish::PersianFileDialog dialog(parentOr(parent), caption, suggested, filter);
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

UiPort& ui()
{
    return g_port ? *g_port : g_boxes;
}

void setUi(UiPort* port)
{
    g_port = port;
}
