#include "src/Imaging/Logger.h"

#include <vtkOutputWindow.h>

#include <ctime>
#include <iterator>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace TPX {
namespace {

// The user's default locale writes the time of day; a LANG naming a locale
// that is not installed must not stop the log. Looked up once: the
// environment does not change under a running program.
const std::locale& UserLocale() {
    static const std::locale user = [] {
        try {
            return std::locale("");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return user;
}

std::string TimeOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::ostringstream out;
    out.imbue(UserLocale());
    const auto& writer = std::use_facet<std::time_put<char>>(out.getloc());
    writer.put(std::ostreambuf_iterator<char>(out), out, ' ', &local, 'X');
    return out.str();
}

// One "Log (<time of day>): <text>" line.
std::string Stamped(const char* text) { return "Log (" + TimeOfDay() + "): " + (text ? text : ""); }

} // namespace

Logger::Logger() = default;

Logger::Logger(const Logger& other) : errors_(other.GetErrorListCopy()) {}

Logger& Logger::operator=(const Logger& other) {
    if (this != &other) {
        std::deque<std::string> copy = other.GetErrorListCopy();
        std::lock_guard lock(mutex_);
        errors_ = std::move(copy);
    }
    return *this;
}

Logger::~Logger() = default;

Logger& Logger::GetInstance() {
    static Logger instance;
    return instance;
}

void Logger::LogText(const char* text) { vtkOutputWindowDisplayText(Stamped(text).c_str()); }

void Logger::LogError(const char* text) {
    {
        std::lock_guard lock(mutex_);
        errors_.emplace_back(text ? text : "");
    }
    // As an error, so that the program's log shows it as one.
    vtkOutputWindowDisplayErrorText(Stamped(text).c_str());
}

bool Logger::HasErrors() const {
    std::lock_guard lock(mutex_);
    return !errors_.empty();
}

const std::deque<std::string>& Logger::GetErrorList() const { return errors_; }

void Logger::ClearErrorList() {
    std::lock_guard lock(mutex_);
    errors_.clear();
}

std::deque<std::string> Logger::GetErrorListCopy() const {
    std::lock_guard lock(mutex_);
    return errors_;
}

} // namespace TPX
