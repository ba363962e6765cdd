#include "app/host_services.h"
