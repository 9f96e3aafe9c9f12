// Each line breaks one rule of the checker; the check must fail on this tree.
#include "games/vyr/jl.h"
int32_t a(Rt& rt) { return jl::at(rt, sf_app_HvCanvas_panel, 0); }
int32_t b(Rt& rt) { return jcall_int(rt, "java/lang/String", "length", "()I", 0); }
