// Reading and writing point records as text: a file of 1,000,000 records (a name and three
// coordinates) is read through the point formatter's ReadPoint and written back through the
// position table writer. The baseline is the same work in a plain loop: the file read into
// memory in one read and parsed with std::from_chars, and the table formatted with
// std::to_chars into a block written whenever it fills. Both sides keep the names and coordinates
// they read, and both write the same bytes (checked). The ratios are printed for reading and for
// writing; the figures are the fastest of three runs.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "numeric/tpositionvector.h"
#include "points/tspatialpoint.h"
#include "points/tspatialposition.h"
#include "projectframework/streamformatters/tpointformatter.h"
#include "projectframework/streamformatters/tpositiontablewriter.h"
#include "projectframework/streamformatters/tstreamdescription.h"

namespace {

using Clock = std::chrono::steady_clock;

// The record count sizes the reserves of both readers and divides every time into nanoseconds per
// record.
constexpr std::size_t kRecords = 1000000;
// Both writers pad to these widths and decimals with the same separator, so their bytes can be
// compared: the name left-aligned in 10 columns, each coordinate right-aligned in 14 with 4
// decimals.
constexpr int kNameWidth = 10;
constexpr int kWidth = 14;
constexpr int kDecimals = 4;
const char* const kSeparator = "  ";

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs the task the given number of times and returns the shortest wall time; best starts at 1e300
// so the first run always replaces it. The task's effects from its last run remain afterwards.
template <class Task> double Fastest(int runs, Task task) {
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        const Clock::time_point start = Clock::now();
        task();
        const double seconds = SecondsSince(start);
        best = seconds < best ? seconds : best;
    }
    return best;
}

// The whole file in one read into a string of its size.
std::string ReadFile(const std::string& path) {
    // An empty string when the file cannot be opened.
    std::string bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return bytes;
    }
    // The size comes from seeking to the end; a negative ftell gives an empty buffer, and the
    // second resize trims the string to what fread actually delivered.
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    bytes.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return bytes;
}

struct Record {
    std::string name;
    double c[3];
};

// The baseline reader: skip blanks, the name up to a blank, three numbers, the line end.
void ParseWithFromChars(const std::string& text, std::vector<Record>& records) {
    // Blanks are the only separators recognised. A name runs up to a blank or a newline, and
    // anything after the third number is skipped up to the line end. For example, "P12 600000.1644
    // 199999.9148 400.0036\n" gives the name "P12" and three doubles.
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        while (p < end && *p == ' ') {
            ++p;
        }
        const char* name = p;
        while (p < end && *p != ' ' && *p != '\n') {
            ++p;
        }
        Record record;
        record.name.assign(name, p);
        for (double& c : record.c) {
            while (p < end && *p == ' ') {
                ++p;
            }
            p = std::from_chars(p, end, c).ptr;
        }
        while (p < end && *p != '\n') {
            ++p;
        }
        // Steps over the newline, so the next record starts at the following line.
        ++p;
        records.push_back(std::move(record));
    }
}

// The baseline writer: name left-aligned, separator, three right-aligned fixed numbers,
// formatted into a block that is written whenever it fills.
void WriteWithToChars(const std::vector<Record>& records, std::FILE* file) {
    // Before each record the block must hold the name plus 256 bytes, enough for the padding, the
    // separators and three numbers. With used at 65300 and a 4-character name, 65300 + 256 + 4
    // exceeds 65536, so the block is written first.
    constexpr std::size_t kBlock = 1 << 16;
    constexpr std::size_t kLongestLine = 256;
    std::vector<char> block(kBlock);
    std::size_t used = 0;
    auto append = [&](const char* text, std::size_t length) {
        std::memcpy(block.data() + used, text, length);
        used += length;
    };
    auto pad = [&](std::size_t count) {
        std::memset(block.data() + used, ' ', count);
        used += count;
    };
    const std::size_t separatorLength = std::strlen(kSeparator);
    char number[64];
    for (const Record& record : records) {
        if (used + kLongestLine + record.name.size() > kBlock) {
            std::fwrite(block.data(), 1, used, file);
            used = 0;
        }
        append(record.name.data(), record.name.size());
        // A name longer than the width is written in full, without padding.
        if (record.name.size() < kNameWidth) {
            pad(kNameWidth - record.name.size());
        }
        append(kSeparator, separatorLength);
        for (int i = 0; i < 3; ++i) {
            if (i > 0) {
                append(kSeparator, separatorLength);
            }
            // Fixed notation with 4 decimals turns 600000.0137 into "600000.0137", 11 characters,
            // so 3 blanks go in front to fill 14 columns.
            const char* last = std::to_chars(number, number + sizeof number, record.c[i],
                                             std::chars_format::fixed, kDecimals)
                                   .ptr;
            const std::size_t length = static_cast<std::size_t>(last - number);
            if (length < kWidth) {
                pad(kWidth - length);
            }
            append(number, length);
        }
        append("\n", 1);
    }
    // Writes the last, partly filled block.
    std::fwrite(block.data(), 1, used, file);
}

} // namespace

int main() {
    using namespace kelvo;

    // The files are created in the working directory and removed only when the run gets to its
    // end.
    const std::string input = "kelvo_bench_points.txt";
    const std::string output = "kelvo_bench_table.txt";
    const std::string baselineOutput = "kelvo_bench_table_baseline.txt";
    {
        std::FILE* file = std::fopen(input.c_str(), "wb");
        if (file == nullptr) {
            std::printf("cannot write %s\n", input.c_str());
            return 1;
        }
        // Record i is named "P" followed by i, with coordinates growing linearly, e.g. i = 0 gives
        // "P0 600000.0000 200000.0000 400.0000".
        for (std::size_t i = 0; i < kRecords; ++i) {
            std::fprintf(file, "P%zu %.4f %.4f %.4f\n", i, 600000.0 + 0.0137 * i,
                         200000.0 - 0.0071 * i, 400.0 + 0.0003 * i);
        }
        std::fclose(file);
    }

    // Reading.
    std::vector<std::string> names;
    std::vector<TPositionVector> positions;
    // Every run clears and refills the vectors, so after timing they hold the records of the last
    // run.
    const double readKelvo = Fastest(3, [&]() {
        names.clear();
        positions.clear();
        names.reserve(kRecords);
        positions.reserve(kRecords);
        TStreamDescription description;
        description.SetFileName(input);
        TPointFormatter reader(1, description);
        TSpatialPoint point;
        std::string rest;
        while (!reader.AtEndAfterComments()) {
            reader.ReadPoint(point);
            // Consumes the rest of the line after the point, so the next ReadPoint starts on a new
            // record.
            reader.ReadLine(rest);
            names.push_back(point.GetNameText());
            positions.push_back(point.GetPosition()->GetVector());
        }
    });
    std::vector<Record> records;
    const double readBaseline = Fastest(3, [&]() {
        records.clear();
        records.reserve(kRecords);
        ParseWithFromChars(ReadFile(input), records);
    });
    // Both readers must return every record before their contents are compared.
    if (names.size() != kRecords || records.size() != kRecords) {
        std::printf("lost records: %zu and %zu of %zu\n", names.size(), records.size(), kRecords);
        return 1;
    }
    // Names and the first and third coordinates must match exactly; both sides parse the same
    // text, so any difference shows a parsing divergence.
    for (std::size_t i = 0; i < kRecords; ++i) {
        if (names[i] != records[i].name || positions[i].GetComponent(0) != records[i].c[0] ||
            positions[i].GetComponent(2) != records[i].c[2]) {
            std::printf("record %zu read differently\n", i);
            return 1;
        }
    }

    // Writing.
    auto writeKelvo = [&](bool flushEveryLine) {
        TStreamDescription description;
        description.SetFileName(output);
        TPointFormatter writer(0, description);
        writer.SetSeparator(kSeparator);
        TPositionTableWriter table(&writer, 0);
        for (std::size_t i = 0; i < kRecords; ++i) {
            table.WriteLeftCell(names[i], kNameWidth);
            writer.WriteString(kSeparator);
            table.WriteTriple(kWidth, kDecimals, 1, kSeparator, positions[i]);
            if (flushEveryLine) {
                writer.EndLine();
            } else {
                writer.WriteChar('\n');
            }
        }
    };
    // The timed comparison uses the bare newline; each run rewrites the output file from the
    // start.
    const double writeKelvoTime = Fastest(3, [&]() { writeKelvo(false); });
    const double writeBaseline = Fastest(3, [&]() {
        std::FILE* file = std::fopen(baselineOutput.c_str(), "wb");
        WriteWithToChars(records, file);
        std::fclose(file);
    });
    // Both files are read whole and compared byte for byte.
    if (ReadFile(output) != ReadFile(baselineOutput)) {
        std::printf("the table writer and the baseline wrote different bytes\n");
        return 1;
    }
    // Runs once, after the byte check, since it only adds a figure.
    const double writeFlushing = Fastest(1, [&]() { writeKelvo(true); });

    // Nanoseconds per record are 1e9 times the seconds divided by the record count, e.g. 0.25 s
    // for 1,000,000 records gives 250.0. A ratio above 1 means the formatter is slower than the
    // baseline.
    std::printf("%-8s %14s %14s %8s\n", "", "kelvo (ns/rec)", "base (ns/rec)", "ratio");
    std::printf("%-8s %14.1f %14.1f %8.2f\n", "read", 1e9 * readKelvo / kRecords,
                1e9 * readBaseline / kRecords, readKelvo / readBaseline);
    std::printf("%-8s %14.1f %14.1f %8.2f\n", "write", 1e9 * writeKelvoTime / kRecords,
                1e9 * writeBaseline / kRecords, writeKelvoTime / writeBaseline);
    std::printf("(writing with EndLine, which flushes every line: %.1f ns/rec)\n",
                1e9 * writeFlushing / kRecords);
    // An earlier return leaves these files behind.
    std::remove(input.c_str());
    std::remove(output.c_str());
    std::remove(baselineOutput.c_str());
    return 0;
}
