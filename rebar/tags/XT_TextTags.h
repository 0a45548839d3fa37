#pragma once

#include "rebar/tags/XT_Text.h"
#include "rebar/vkf/VKF_Types.h"

namespace VKF {

// The text tags of a directory. The device serial number and the date have
// classes of their own.

class XT_CHARSET : public XT_Text {
public:
    static constexpr std::uint16_t kTagId = 272;
    XT_CHARSET() : XT_Text(kTagId, VT_ASCII) {}
};

class XT_DOCUMENTNAME : public XT_Text {
public:
    static constexpr std::uint16_t kTagId = 273;
    XT_DOCUMENTNAME() : XT_Text(kTagId, VT_UTF8) {}
};

class XT_DESCRIPTION : public XT_Text {
public:
    static constexpr std::uint16_t kTagId = 274;
    XT_DESCRIPTION() : XT_Text(kTagId, VT_UTF8) {}
};

class XT_SOFTWARE : public XT_Text {
public:
    static constexpr std::uint16_t kTagId = 275;
    XT_SOFTWARE() : XT_Text(kTagId, VT_UTF8, "Mirelscan MR 50 PC Software") {}
};

class XT_VERSION : public XT_Text {
public:
    static constexpr std::uint16_t kTagId = 276;
    XT_VERSION() : XT_Text(kTagId, VT_ASCII, "5.6.1.2") {}
};

class XT_AUTHOR : public XT_Text {
public:
    static constexpr std::uint16_t kTagId = 277;
    static constexpr const char* kDefault = "Talvo";
    XT_AUTHOR() : XT_Text(kTagId, VT_UTF8, kDefault) {}
};

class XT_COPYRIGHT : public XT_Text {
public:
    static constexpr std::uint16_t kTagId = 278;
    static constexpr const char* kDefault = "Copyright (C) 2002-2012 Talvo. All rights reserved.";
    XT_COPYRIGHT() : XT_Text(kTagId, VT_UTF8, kDefault) {}
};

class XT_OPERATOR : public XT_Text {
public:
    static constexpr std::uint16_t kTagId = 280;
    XT_OPERATOR() : XT_Text(kTagId, VT_UTF8) {}
};

class XT_CUSTOMER : public XT_Text {
public:
    static constexpr std::uint16_t kTagId = 281;
    XT_CUSTOMER() : XT_Text(kTagId, VT_UTF8) {}
};

class XT_LOCATION : public XT_Text {
public:
    static constexpr std::uint16_t kTagId = 282;
    XT_LOCATION() : XT_Text(kTagId, VT_UTF8) {}
};

class XT_COMMENT : public XT_Text {
public:
    static constexpr std::uint16_t kTagId = 283;
    XT_COMMENT() : XT_Text(kTagId, VT_UTF8) {}
};

class XT_PROJECT : public XT_Text {
public:
    static constexpr std::uint16_t kTagId = 284;
    XT_PROJECT() : XT_Text(kTagId, VT_UTF8) {}
};

class XT_PROJECTFOLDER : public XT_Text {
public:
    static constexpr std::uint16_t kTagId = 285;
    XT_PROJECTFOLDER() : XT_Text(kTagId, VT_UTF8) {}
};

} // namespace VKF
