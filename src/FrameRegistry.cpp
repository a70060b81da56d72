// Where the statically linked pelorin command finds how to unwind a frame when an exception is
// thrown. The static start-up code registers the binary's whole .eh_frame with the unwinder, and
// the first exception then sorts every frame description in it: some 16 million instructions,
// about 2 ms, paid by every call that ends in an error. The link instead adds the sorted table a
// dynamic program has (.eh_frame_hdr), which the unwinder finds through dl_iterate_phdr when
// nothing is registered, and sends the start-up's registration here (--wrap), where it is skipped.
// Linked into the command only; other builds keep the unwinder's registry.

extern "C" {

void __wrap___register_frame_info(const void* /*begin*/, void* /*object*/) {}

// Called at exit for what the start-up registered, which is nothing.
void* __wrap___deregister_frame_info(const void* /*begin*/) {
    return nullptr;
}

}
