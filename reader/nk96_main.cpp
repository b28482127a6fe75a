// nk96: the reader of "Quelltakt 96 - Februar 1996".
#include "host/launcher/launcher.h"
#include "reader/launch/issue_folder.h"
#include "reader/shell/program_flow.h"

int main(int argc, char** argv) {
    platform::ProgramInfo info{"nk96", &nk96::shell::Main, platform::ErrorReport::TurboPascal,
                               true};
    info.prepare = &nk96::launch::findIssue;
    return host::launch(argc, argv, info);
}
