// The remote's motion as the data and the scripted tests agree on it (data/content/motion.txt):
// the amplitude d, in g, that a scripted "move" swings the remote by from one frame to the next,
// and each exercise class's "WiimoteMoveLimit". The host's remote sample is the distance in g
// between consecutive per-frame accelerations, and the game averages 20 of them against the
// limit, so a scripted move reads d and a still remote 0. Header only: the test support code reads
// the same file with the same reader.
//
//   amplitude <d>              one line
//   limit <class> <value>      one line per exercise class
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>

struct datagen_tmotion {
    float amplitude = 0.0f;
    std::map<std::string, float> limits;  // by exercise class
};

// Reads the motion file; false with "<file>:<line>: <reason>" on a malformed or missing file.
inline bool datagen_motion_read(const std::string& path, datagen_tmotion& motion, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot read";
        return false;
    }
    motion = {};
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string what, name;
        if (!(words >> what)) continue;
        float value = 0.0f;
        bool ok = what == "amplitude" ? static_cast<bool>(words >> motion.amplitude)
                  : what == "limit"   ? static_cast<bool>(words >> name >> value) && motion.limits.emplace(name, value).second
                                      : false;
        std::string rest;
        if (!ok || words >> rest) {
            error = path + ":" + std::to_string(number) + ": expected \"amplitude <d>\" or \"limit <class> <value>\" once each";
            return false;
        }
    }
    if (motion.amplitude <= 0.0f || motion.limits.empty()) {
        error = path + ": needs an amplitude above 0 and at least one limit";
        return false;
    }
    return true;
}
