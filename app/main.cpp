#include "shell/Application.h"
#include "shell/Module1.h"

int main(int argc, char *argv[])
{
    plinder::Application app(argc, argv);
    plinder::Module1::StartApplication();
    return app.exec();
}
