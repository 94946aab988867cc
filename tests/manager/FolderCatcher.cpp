#include "FolderCatcher.h"
