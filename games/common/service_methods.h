// Translated methods of the service and install code that every build of the
// first game (and the second game's twins) share; they touch no build's
// statics.
#pragma once
#include <cstdint>

namespace tovra {
class DojaRuntime;
}

namespace tovra::games {

// HvCanvas.UrlCut: the text split at every separator character into a new
// String[]; a text that does not end with the separator gets one appended
// first, so the empty String gives one empty element.
int32_t HvCanvas_UrlCut(DojaRuntime& rt, int32_t text, int32_t separator);

// HvCanvas.ResRead: one read of the resource at the URL into the array; the
// count read (-1 for a missing or empty resource). The stream is left open,
// as the game leaves it. On a failure it logs the URL with "   e:" and
// returns the count read so far (0).
int32_t HvCanvas_ResRead(DojaRuntime& rt, int32_t url, int32_t array);

// HvCanvas.DataGet of both games: one GET of the data script `script` (the
// fixed base URL and script path, ending in "path=") for the URL-encoded
// path with offset, length and checkmodel, and one read of the reply into
// dst. The count read, or -1 when fewer than 2 bytes arrived or the request
// failed; a failure prints `failure_label` and the exception when the label
// is not null.
int32_t HvCanvas_DataGet(DojaRuntime& rt, const char* script, int32_t path, int32_t offset, int32_t length,
                         int32_t checkmodel, int32_t dst, const char* failure_label);

}  // namespace tovra::games
