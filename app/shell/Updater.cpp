#include "app/shell/Updater.h"
