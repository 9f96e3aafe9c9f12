// Sums two macro reads and a TOVRA_SF field as int32_t.
int32_t c() { return HV(zenny) + DV(hp) + TOVRA_SF(HvCanvas, zenny); }
