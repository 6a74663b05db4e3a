// The shared library is built from the whole static core; this file only gives
// the target a source of its own.
namespace zolv::detail {
int shared_library_anchor = 0;
}
