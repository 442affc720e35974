// quorlin: reads patients' medical record documents. Takes no command-line arguments; whatever
// the system passes is ignored.
#include "app/mr_application.h"
#include "app/mr_run.h"

int main(int argc, char** argv)
{
    mr_application app(argc, argv);
    return mr_run(app);
}
