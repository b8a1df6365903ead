#pragma once
// The scheduling functions the rest of the engine calls, all on the process-wide job queue.
//
// Each one first waits for the group still held in its output handle (so a handle is never
// overwritten while its work is pending), then stores the new group's handle there. Flags:
// kJobScheduleHighPriority puts the jobs straight onto the stack every thread takes from;
// kJobScheduleNoDependency, when no dependency is given, asks for none instead of the queue's
// default group (the two behave the same). A given dependency is always honoured.
//
// Without a process-wide queue (before CreateJobQueue, after DestroyJobQueue) the work runs
// at once on the calling thread and the handle stays empty.
#include "Runtime/Foundation/Jobs/JobTypes.h"

// Waits for the group (running its jobs meanwhile), then clears the handle. A handle that
// holds a job group list waits for every listed group and frees the list.
void SyncJobGroup(JobGroupID& id);

void ScheduleJob(JobGroupID& id, JobFunc* function, void* userData, int flags = kJobScheduleNormal);
void ScheduleJobDepends(JobGroupID& id, JobFunc* function, void* userData, JobGroupID dependency,
                        int flags = kJobScheduleNormal);

// One group of count independent jobs. With a count of 0 nothing happens and the handle is
// left as it was.
void ScheduleJobGroupNoDependency(JobGroupID& id, const JobFuncAndData* jobs, int count,
                                  int flags = kJobScheduleNormal);
void ScheduleJobMultipleDepends(JobGroupID& id, const JobFuncAndData* jobs, int count, JobGroupID dependency,
                                int flags = kJobScheduleNormal);

// function(userData, i) for every i in 0 .. count-1, in any order and on any threads, then
// completion(userData) once, after the last (also for a count of 0).
void ScheduleJobForEach(JobGroupID& id, JobForEachFunc* function, void* userData, int count,
                        JobCompletionFunc* completion, int flags = kJobScheduleNormal);
void ScheduleJobForEachDepends(JobGroupID& id, JobForEachFunc* function, void* userData, int count,
                               JobCompletionFunc* completion, JobGroupID dependency, int flags = kJobScheduleNormal);

// Job group lists: several for-each groups that one handle finally stands for.
//
//     JobGroupList* list = CreateJobGroupList(cullingJobs, 5);
//     ScheduleJobForEachIntoList(list, CullRange, data, rangeCount, CombineRanges, dependency);
//     ...
//     ScheduleWaitForJobGroupList(cullingJobs);  // cullingJobs now names one job that waits for all
//
// The list (kMemTempJobAlloc) lives in the handle until ScheduleWaitForJobGroupList; a
// SyncJobGroup on the handle meanwhile waits for the listed groups and frees it.
struct JobGroupList;
JobGroupList* CreateJobGroupList(JobGroupID& id, int capacity);
// Schedules a for-each group and appends its handle. A full list logs an error and the group
// is waited for at once, so no work is lost.
void ScheduleJobForEachIntoList(JobGroupList* list, JobForEachFunc* function, void* userData, int count,
                                JobCompletionFunc* completion, JobGroupID dependency, int flags = kJobScheduleNormal);
// Replaces the list held by the handle with one job that waits for every listed group in turn
// and then frees the list. Logs an error when the handle holds no list.
void ScheduleWaitForJobGroupList(JobGroupID& id, int flags = kJobScheduleNormal);
// Groups appended so far.
int GetJobGroupListCount(const JobGroupList* list);
