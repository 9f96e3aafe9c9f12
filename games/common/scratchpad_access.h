// The games' generic ScratchPad accessors (one implementation for every
// build of both games) and the error dialog of their melody loaders.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tovra {
class DojaRuntime;
}

namespace tovra::games {

// HvCanvas.SpLoad: one read of len bytes at pos into data; len, or -1.
int32_t HvCanvas_SpLoad(DojaRuntime& rt, int32_t data, int32_t pos, int32_t len);
// HvCanvas.SpLoadIn: an unread stream over [pos, pos + len), or null.
int32_t HvCanvas_SpLoadIn(DojaRuntime& rt, int32_t pos, int32_t len);
// HvCanvas.SpSave: writes data[0 .. len) at pos; len, or -1.
int32_t HvCanvas_SpSave(DojaRuntime& rt, int32_t data, int32_t pos, int32_t len);
// HvCanvas.SpIntSave: count ints big-endian at pos; SpSave's result, or -1.
int32_t HvCanvas_SpIntSave(DojaRuntime& rt, int32_t values, int32_t pos, int32_t count);
// HvCanvas.SpStrLoad / SpStrSave: the five-byte String slot at
// 410624 + 10 * slot. The receiver is not read.
int32_t HvCanvas_SpStrLoad(DojaRuntime& rt, int32_t receiver, int32_t slot);
void HvCanvas_SpStrSave(DojaRuntime& rt, int32_t receiver, int32_t s, int32_t slot);
// HvCanvas.DialogShow: a type-2 Dialog with the title and text, shown.
void HvCanvas_DialogShow(DojaRuntime& rt, int32_t title, int32_t text);

// What both games' system blocks must hold of their data blocks: the
// `lengths`, laid end to end from `data_pos`, end by the `base` of the area
// that follows them (`area` names it), and that area, `reach` bytes from its
// base, ends by the flag array at `flag_pos`. Empty when they fit, else why.
std::string data_blocks_fault(const std::vector<int32_t>& lengths, int64_t data_pos, int64_t base, int64_t reach,
                              int64_t flag_pos, const char* area);

// Ends the program with exit code 1 over a system block that does not
// describe the image (`fault` says how), naming the file that brought it:
// the .sav laid over the image when there is one (another game's save, say),
// else the .sp. `tag` begins the line ("[QeB]", "[VyR]").
void refuse_system_block(DojaRuntime& rt, const char* tag, const std::string& fault);

}  // namespace tovra::games
