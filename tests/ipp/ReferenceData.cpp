#include "ReferenceData.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

const ReferenceData& ReferenceData::Instance() {
    static const ReferenceData data(KdTest::BuildPath(KD_IPP_REFERENCE_FILE));
    return data;
}

ReferenceData::ReferenceData(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        std::string word;
        words >> name;
        std::vector<double>& values = values_[name];
        while (words >> word) {
            double value = 0.0;
            std::from_chars(word.data(), word.data() + word.size(), value);
            values.push_back(value);
        }
    }
}

const std::vector<double>& ReferenceData::Values(const std::string& name) const {
    static const std::vector<double> kNone;
    const auto found = values_.find(name);
    if (found == values_.end()) {
        ADD_FAILURE() << "no reference values named " << name;
        return kNone;
    }
    return found->second;
}

std::vector<Ipp32f> ReferenceData::Floats(const std::string& name) const {
    const std::vector<double>& values = Values(name);
    return std::vector<Ipp32f>(values.begin(), values.end());
}

std::vector<Ipp32fc> ReferenceData::Complex(const std::string& name) const {
    const std::vector<double>& values = Values(name);
    std::vector<Ipp32fc> result(values.size() / 2);
    for (std::size_t i = 0; i < result.size(); ++i) {
        result[i] = Ipp32fc{static_cast<Ipp32f>(values[2 * i]), static_cast<Ipp32f>(values[2 * i + 1])};
    }
    return result;
}

double RelativeError(const std::vector<double>& expected, const std::vector<double>& actual) {
    if (expected.size() != actual.size()) {
        return INFINITY;
    }
    double scale = 1.0;
    double error = 0.0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const double difference = std::fabs(expected[i] - actual[i]);
        if (std::isnan(difference)) {
            return INFINITY;
        }
        scale = std::max(scale, std::fabs(expected[i]));
        error = std::max(error, difference);
    }
    return error / scale;
}

std::vector<double> Interleaved(const Ipp32fc* values, int count) {
    std::vector<double> result;
    for (int i = 0; i < count; ++i) {
        result.push_back(values[i].re);
        result.push_back(values[i].im);
    }
    return result;
}

std::vector<double> Widened(const Ipp32f* values, int count) {
    return std::vector<double>(values, values + count);
}
