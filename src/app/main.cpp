#include "Application.h"
#include "MdlVelor.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication(app);
    const int rc = Main();
    if (rc >= 0)
        return rc;
    return app.exec();
}
