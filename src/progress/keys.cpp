#include "progress/keys.hpp"
