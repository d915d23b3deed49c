// The photo fixture of the picture-layer tests, shared with these.
#include "../platform/image/exif_fixture.cpp"
