// quorlin: reads patients' medical record documents. Its command line is answered before any
// window opens (app/command_line.h): -h, --help and --version answer, any other option is
// refused, Qt's own (-style, -stylesheet, -platform …) included, and Qt is given none of the
// arguments, so nothing on the command line can change what the program does.
#include "app/command_line.h"
#include "app/mr_application.h"
#include "app/mr_run.h"

int main(int argc, char** argv)
{
    if (auto answered = answer_command_line(argc, argv, stdout, stderr))
        return *answered;
    int program_name_only = argc > 0 ? 1 : 0;
    mr_application app(program_name_only, argv);
    return mr_run(app);
}
