// A header-only layer holds no source file.
int supportValue() { return 1; }
