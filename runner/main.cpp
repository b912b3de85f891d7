#include "app/startup/bootstrap.h"
#include "app/startup/pelvaro_application.h"

int main(int argc, char** argv) {
    // The application object exists before anything else; start-up does the rest.
    pelvaro::PelvaroApplication application(argc, argv);
    auto app = pelvaro::startApp(application, application.arguments());
    if (!app) return 0;  // the link went to the running instance
    return application.exec();
}
