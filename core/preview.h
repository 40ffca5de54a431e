// What a Create will do, read from the folder before anything is written: the explanation
// under the question, and the refusal of a Create that would lose data.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/scripts.h"
#include "platform/platform.h"

namespace core {

/// How many missing files the explanation names; the rest are counted.
inline constexpr std::size_t kPreviewListed = 5;

/// The lines that stand under "Do Create?": the folder, the tests with their first and last
/// folders, the files they have and lack, the folders already there, items that name one
/// folder, tests that cannot be checked, and name forms no file follows.
std::string CreatePreview(platform::Platform &system, const CreateSettings &settings);

/// Why a Create of these settings would lose data, and what to change; nothing when it would
/// not. The copies' names are compared as the run makes them (core/run_reading.h).
std::optional<std::string> LossOfData(platform::Platform &system, const CreateSettings &settings);

/// Why a field of these settings may not reach the scripts: what the run would read as a
/// command in it; nothing when there is none.
std::optional<std::string> CommandRefusal(const CreateSettings &settings);

/// Why the run's copies would reach through a link that the system cannot take away alone
/// (Platform::LinkStays), naming the links; nothing when there is none.
std::optional<std::string> LinksThatStay(platform::Platform &system,
                                         const CreateSettings &settings);

/// Why a Create of these settings is refused before anything is asked or written: the first
/// of CommandRefusal, LossOfData and LinksThatStay; nothing when it may go ahead.
std::optional<std::string> RefusedCreate(platform::Platform &system,
                                         const CreateSettings &settings);

} // namespace core
