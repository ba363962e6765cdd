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

}  // namespace core::language_data
