// The two batch scripts of a Create run: the per-test creach.bat and the driver cr.bat.
#include "core/scripts.h"

#include "core/text.h"

namespace core {

const char *const kEachTemplate = "@echo off\\n"
                                  "md Test%1\\n"
                                  "copy %2 Test%1\\%3\\n"
                                  "copy %4 Test%1\\%5\\n"
                                  "echo --- Done Test%1 ---";

const char *const kDriverTemplate = "@echo off\\n"
                                    "cls\\n"
                                    "for %%i in (%1) do call creach %%i %2 %3 %4 %5";

std::vector<std::string> BuildEachScript() {
    return SplitMarkedLines(kEachTemplate);
}

std::vector<std::string> BuildDriverScript(const CreateSettings &settings) {
    const std::string inputPattern = ReplaceAll(settings.TmpInp, "#", "%%i");
    const std::string inputTarget = settings.Input + "." + settings.ExtInp;
    const std::string outputPattern = ReplaceAll(settings.TmpOut, "#", "%%i");
    const std::string outputTarget = settings.Output + "." + settings.ExtOut;

    // Each pass works on the result of the one before, so a placeholder brought in by an
    // earlier value is filled by a later pass; the split comes last.
    std::string text = kDriverTemplate;
    text = ReplaceAll(text, "%1", settings.TestSeq);
    text = ReplaceAll(text, "%2", inputPattern);
    text = ReplaceAll(text, "%3", inputTarget);
    text = ReplaceAll(text, "%4", outputPattern);
    text = ReplaceAll(text, "%5", outputTarget);
    return SplitMarkedLines(text);
}

} // namespace core
