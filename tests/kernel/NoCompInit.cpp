// A library that exports something, but no OLV_Comp_Init: the loader must refuse it.
extern "C" int olvTestNotAComponent() {
    return 0;
}
