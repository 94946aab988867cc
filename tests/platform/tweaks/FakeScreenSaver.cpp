// The fake service lives in its header; this file lets moc see it.
#include "FakeScreenSaver.h"
