#pragma once

#include <json/value.h>

class ProjectInfo;
class Scan;

// The JSON forms in which the project commands print what the project model
// reads.
Json::Value InfoJson(const ProjectInfo& info);
Json::Value ScanJson(Scan& scan);
