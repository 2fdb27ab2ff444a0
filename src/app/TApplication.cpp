#include "app/TApplication.h"

#include "app/ErrorText.h"
#include "main/QtDialogs.h"
#include "main/TMainForm.h"

#include <QWidget>

#include <utility>

namespace palcut::app {

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv),
      title_(QString::fromStdString(applicationTitle(argc > 0 ? argv[0] : ""))),
      dialogs_(std::make_unique<main::QtDialogs>(title_))
{
}

TApplication::~TApplication() = default;

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showException(error);
        return true;
    }
}

int TApplication::run(const FormFactory& createForm)
{
    try {
        std::unique_ptr<main::TMainForm> form = createForm(*dialogs_);
        main::MainForm = form.get();
        form->show();
        exec();
        main::MainForm = nullptr;
    } catch (const std::exception& error) {
        main::MainForm = nullptr;
        showException(error);
    }
    return 0;
}

void TApplication::setDialogs(std::unique_ptr<main::Dialogs> dialogs)
{
    dialogs_ = std::move(dialogs);
}

void TApplication::showException(const std::exception& error)
{
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    dialogs_->showError(QString::fromStdString(errorText(error.what())));
}

}  // namespace palcut::app
