#include "app/TApplication.h"
#include "main/TMainForm.h"

#include <memory>

int main(int argc, char** argv)
{
    palcut::app::TApplication app(argc, argv);
    return app.run([](palcut::main::Dialogs& dialogs) {
        return std::make_unique<palcut::main::TMainForm>(dialogs);
    });
}
