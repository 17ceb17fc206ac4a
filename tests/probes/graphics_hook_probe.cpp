// A library whose file name marks it as a capture tool's hook, for the test
// of the loaded-module check.
extern "C" int qvx_graphics_hook_probe() { return 1; }
