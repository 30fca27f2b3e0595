// Builds lesson stores in memory, whole or damaged, for the store and extraction tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FixtureLesson {
    std::string name;
    std::vector<unsigned char> bytes;
};

// The sixteen lesson names, "LessonOne" ... "LessonSixteen".
std::vector<std::string> lesson_names();
// Lesson i's bytes in a fixture store: a recognisable pattern of `length` bytes.
std::vector<unsigned char> lesson_pattern(int index, std::size_t length);
// A store in the program's format holding `lessons`, contiguous, in the order given.
std::vector<unsigned char> build_store(const std::vector<FixtureLesson>& lessons);
// Sixteen small lessons; lesson `big_index` gets `big_length` bytes.
std::vector<FixtureLesson> sixteen_lessons(int big_index = -1, std::size_t big_length = 0);
void put_u32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value);
std::uint32_t get_u32(const std::vector<unsigned char>& bytes, std::size_t at);
