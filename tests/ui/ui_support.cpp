// Shared set-up of the window tests lives in the test files themselves; this
// translation unit keeps the per-test executables' link line uniform.
