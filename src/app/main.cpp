#include "Application.h"
#include "Startup.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication(app);
    const int rc = runProgram();
    if (rc >= 0)
        return rc;
    return app.exec();
}
