// SVCmd /Start|/End OBJECT-ID: asks the running engine to start a run of one entry now, or to
// stop its current run, and waits until the entry's worker has done so.
// Exit codes: 0 done, 1 usage, 2 the engine cannot be reached, 3 no reaction (a disabled entry,
// or none within 60 s for Start, 600 s for End).
#include <cstdio>
#include <string>
#include <vector>

#include "CCommandRequest.h"
#include "Translate.h"
#include "text.h"

namespace {

// `id`: a message id, shown in the user's language.
void Print(const char* id) {
    std::fputs(platform::ToUtf8(Translate(id)).c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::wstring> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(platform::FromUtf8(argv[i]));

    if (arguments.size() == 1 && arguments[0] == L"--version") {
        std::fputs("SVCmd " SORVANE_VERSION "\n", stdout);
        return CCommandRequest::RESULT_DONE;
    }
    CCommandRequest request;
    if (!request.Parse(arguments)) {
        Print(N_("Usage : SVCmd /[Start|End] [Object-ID]\n\n"));
        Print(N_("Start : ミラーリングを開始します。\n"));
        Print(N_("End   : ミラーリングを終了します。\n"));
        return CCommandRequest::RESULT_USAGE;
    }
    if (request.Place() != CCommandRequest::RESULT_DONE) {
        Print(N_("Sorvaneサービスと通信出来ません\n"));
        return CCommandRequest::RESULT_UNREACHABLE;
    }
    const bool start = request.Command() == CCommandRequest::COMMAND_START;
    const auto result =
        request.Wait(start ? CCommandRequest::kStartBound : CCommandRequest::kEndBound);
    if (result == CCommandRequest::RESULT_NO_REACTION) {
        if (request.WasDisabled())
            Print(N_("エントリーの設定が無効なため、ミラーリングを開始できません\n"));
        else if (start)
            Print(N_("60秒以内にミラーリングが開始されませんでした\n"));
        else
            Print(N_("600秒以内にミラーリングが終了しませんでした\n"));
    }
    return result;
}
