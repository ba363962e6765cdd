#pragma once
// The row data of the five tables, one file per language (language_en.cpp, ...).
#include <span>
#include <string_view>

namespace core::language_data {

std::span<const std::u16string_view> EnglishRows();
std::span<const std::u16string_view> SimplifiedChineseRows();
std::span<const std::u16string_view> TraditionalChineseRows();
std::span<const std::u16string_view> FrenchRows();
std::span<const std::u16string_view> GermanRows();

// The rows from kProgramRowBase on; the Chinese tables have none and show English there.
std::span<const std::u16string_view> EnglishProgramRows();
std::span<const std::u16string_view> FrenchProgramRows();
std::span<const std::u16string_view> GermanProgramRows();

}  // namespace core::language_data
