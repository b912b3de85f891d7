// Headers nearly every translation unit pulls in, compiled once per target.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtCore>
#include <QtGui>
#include <QtNetwork>
#include <QtWidgets>

#include <nlohmann/json.hpp>
