/*
 * Builds the fixed-format texts from decoded date and time parts, padding them by hand, and passes
 * "." explicitly to the number writers, so that no regional setting can alter the result.
 */
#include "tables/cursor/expressions/value_writers.h"

#include "tables/storage/values/value_texts.h"

namespace cursor
{

namespace
{

// Width is a minimum: 7 at width 2 gives "07", while 12345 at width 4 stays whole.
std::string Padded(int Value, size_t Width)
{
    std::string Text = std::to_string(Value);
    if (Text.size() < Width)
        Text.insert(0, Width - Text.size(), '0');
    return Text;
}

} // namespace

std::string DateToAnsiStr(storage::TDateTime Value)
{
    int Year = 0, Month = 0, Day = 0;
    storage::DecodeDate(Value, Year, Month, Day);
    return Padded(Year, 4) + "-" + Padded(Month, 2) + "-" + Padded(Day, 2);
}

std::string TimeToAnsiStr(storage::TDateTime Value, bool MilitaryTime)
{
    int Hour = 0, Minute = 0, Second = 0, MSec = 0;
    storage::DecodeTime(Value, Hour, Minute, Second, MSec);
    // Must be taken before the hour is reduced below: 13 becomes 01 PM, and both 0 and 12 end up
    // as 12, told apart only by this flag.
    const bool PM = Hour >= 12;
    if (!MilitaryTime) {
        if (PM)
            Hour -= 12;
        if (Hour == 0)
            Hour = 12;
    }
    std::string Text = Padded(Hour, 2) + ":" + Padded(Minute, 2);
    // Milliseconds depend on the seconds: 10:05:00.250 gives "10:05".
    if (Second != 0) {
        Text += ":" + Padded(Second, 2);
        if (MSec != 0)
            Text += "." + std::to_string(MSec);
    }
    if (!MilitaryTime)
        Text += PM ? " PM" : " AM";
    return Text;
}

std::string DateTimeToAnsiStr(storage::TDateTime Value, bool MilitaryTime)
{
    return DateToAnsiStr(Value) + " " + TimeToAnsiStr(Value, MilitaryTime);
}

std::string BooleanToAnsiStr(bool Value)
{
    return Value ? "True" : "False";
}

std::string FloatToAnsiStr(double Value)
{
    return storage::FloatToStrSep('.', Value);
}

std::string CurrToAnsiStr(storage::TCurrency Value)
{
    return storage::CurrToStrSep('.', Value);
}

} // namespace cursor
