/*
 * Splits a path in three passes: a leading separator or separator pair is taken off into the root,
 * the rest is cut at every separator, and for a network path the first two pieces then join the
 * root before the last piece is taken off the end.
 */
#include "PathSplit.h"

#include "file_system.h"

bool SplitPath(std::wstring_view text, SPathPieces* out) {
    constexpr wchar_t kSep = platform::kPathSeparator;
    SPathPieces pieces;
    std::size_t rootPieces = 0;
    if (text.size() >= 2 && text[0] == kSep && text[1] == kSep) {
        pieces.root.assign(2, kSep);
        text.remove_prefix(2);
        rootPieces = 2;  // server and share
    } else if (!text.empty() && text[0] == kSep) {
        pieces.root.assign(1, kSep);
        text.remove_prefix(1);
    }
    std::vector<std::wstring> cut;
    for (std::size_t start = 0;;) {
        std::size_t end = text.find(kSep, start);
        // When end is npos, end - start still reaches the end of the text, since substr clamps the
        // count.
        cut.emplace_back(text.substr(start, end - start));
        if (end == std::wstring_view::npos)
            break;
        start = end + 1;
    }
    // The loop always adds at least one piece, so back() is valid here.
    if (cut.back().empty())
        cut.pop_back();
    if (cut.empty())
        return false;
    // For "//srv" the root takes the single piece and becomes "//srv", leaving last empty.
    for (std::size_t i = 0; i < rootPieces && !cut.empty(); ++i) {
        if (i > 0)
            pieces.root.push_back(kSep);
        pieces.root += cut.front();
        cut.erase(cut.begin());
    }
    if (!cut.empty()) {
        pieces.last = std::move(cut.back());
        cut.pop_back();
    }
    pieces.directories = std::move(cut);
    *out = std::move(pieces);
    return true;
}
