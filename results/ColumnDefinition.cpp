/*
 * Maps the measurement type codes 0 to 3 to their display names, and to ranks for an ascending
 * sort that puts Correlation first and None last.
 */
#include "ColumnDefinition.h"

juce::String measurementTypeName (int measurementType)
{
    switch (measurementType)
    {
        case 0:
            return "None";
        case 1:
            return "Electric";
        case 2:
            return "Acoustic";
        case 3:
            return "Correlation";
        default:
            return {};
    }
}

int measurementTypeSortRank (int measurementType)
{
    switch (measurementType)
    {
        case 3:
            return 0;
        case 1:
            return 1;
        case 2:
            return 2;
        case 0:
            return 3;
        default:
            return 0;
    }
}
