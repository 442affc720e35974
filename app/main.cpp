// quorlin: reads patients' medical record documents. Apart from --version and --help, which are
// answered before any window opens, it takes no command-line arguments: whatever the system
// passes is ignored, Qt's own options (-style, -stylesheet, -platform …) included, so no argument
// can change what the program does.
#include "app/command_line.h"
#include "app/mr_application.h"
#include "app/mr_run.h"

int main(int argc, char** argv)
{
    if (auto answered = answer_command_line(argc, argv, stdout))
        return *answered;
    int program_name_only = argc > 0 ? 1 : 0;
    mr_application app(program_name_only, argv);
    return mr_run(app);
}
